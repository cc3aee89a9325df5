#pragma once
// A firmware image running on the simulated board: the C++ interface that end-to-end tests and
// the boardsim front ends drive. It owns the board model, the emulated core and the terminal on
// the console line, runs simulated time, acts as the user (typing, switches) and reports what
// the board shows.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/board/contention.h"
#include "sim/board/wiring_options.h"
#include "sim/bus/unmodelled_accesses.h"
#include "sim/core/emulator.h"
#include "sim/devices/device.h"
#include "sim/devices/push_switch/push_switch.h"
#include "sim/devices/rgb_led/rgb_led.h"
#include "sim/devices/serial_console/line_setting.h"
#include "sim/devices/serial_console/line_waveform.h"
#include "sim/devices/serial_console/serial_console.h"
#include "sim/elf/elf_image.h"
#include "sim/peripherals/reset_cause.h"
#include "sim/peripherals/sysctl/clock_tree.h"
#include "sim/wires/net.h"
#include "sim/wires/pin.h"

namespace sim {

class Board;
struct Wiring;
class CoreMemory;
class EepromFile;
class FlashFile;

class Simulation {
public:
    enum class Switch { SW1, SW2 };

    // How often a predicate is checked while running until it holds.
    // What the waits check changes only with a console byte or a pin change, each of which
    // stops the run at once; the step is for anything else, and long so that a wait costs no
    // more host time than running the same stretch.
    static constexpr Time kPollStep = milliseconds(10);

    struct Options {
        std::uint64_t sramSeed = Emulator::kDefaultSramSeed;
        std::shared_ptr<const Wiring> board;  // from a board file (board_file.h); none: the board as it ships
        WiringOptions wiring;                 // what the command line changes of it
        LineSetting line;                     // the line setting of the console's terminal, and of every other UART's
        // Files that keep the flash array and the EEPROM across resets and runs ("" for none);
        // a file that is not a sound one of its kind throws StoreFileError.
        std::string flashFile;
        std::string eepromFile;
        // The file that keeps the SPI flash part's array ("" for none); the board must have one.
        std::string spiFlashFile;
    };

    // Everything the board shows at one moment, as the state report lists it.
    struct State {
        Time time;
        Cycles cycles;  // processor cycles, at the system clock's rates as they were
        std::uint64_t instructions;
        SystemClock systemClock;  // the rate and source System Control's clock tree gives
        std::string devices;      // each device's members, as JSON members in the wiring's order
        std::string blocks;       // a JSON object: each clocked block's members, by its name, for those that have some
        std::string storage;      // the flash controller's, the EEPROM's and the µDMA's members, likewise
        std::uint32_t pc;
        std::string function;
        bool inFaultHandler;
        bool inDefaultHandler;
        bool lockedUp;
        std::string lockupCause;
        std::optional<std::uint32_t> stackLowest;  // lowest start-up stack address written
        std::optional<std::uint32_t> stackBytesUsed;
        std::optional<std::uint32_t> stackSize;
        std::vector<UnmodelledAccesses::Entry> unmodelledAccesses;  // in the order first seen
        std::vector<Contention> contentions;                        // every net two parties drove to opposite levels
        std::string resetCauses;                                    // a JSON array: the causes RESC holds, by name
        // By name: the core's registers (r0-r12, sp, lr, pc, xpsr, msp, psp, primask, basepri,
        // faultmask, control) and the fault status and address registers (cfsr, hfsr, mmfar, bfar).
        std::vector<std::pair<std::string, std::uint32_t>> registers;
        std::vector<std::pair<std::string, std::uint32_t>> faultStatus;
        Emulator::Sleep sleep = Emulator::Sleep::Awake;  // the core waits in WFI or WFE
    };

    // A fault the crash report tells: when, the faulting instruction (the PC stacked on entry to
    // the handler, or the instruction that locked the core up) with the function holding it.
    struct CrashFault {
        Time at;
        std::uint32_t pc;
        std::string function;  // "" where no function of the image holds pc
        std::string cause;
    };
    // How the firmware crashed: the core locked up, or it sits in the handler of a fault.
    struct Crash {
        bool lockedUp;
        std::string handler;                // "HardFault", "MemManage", "BusFault", "UsageFault"; "" for a lockup
        std::string function;               // the function the core is in
        std::optional<CrashFault> fault;    // the latest fault the core took, if any
        std::optional<CrashFault> lockup;   // what locked it up
        Emulator::FaultStatus faultStatus;  // CFSR, HFSR, DFSR, MMFAR and BFAR
    };

    // Loads the image; a file that is missing or is not an image for this board throws
    // LoadError with a message naming the file and the problem.
    explicit Simulation(const std::string& elfPath) : Simulation(elfPath, Options{}) {}
    Simulation(const std::string& elfPath, Options options);
    Simulation(ElfImage image, Options options);
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;
    ~Simulation();

    // The models themselves, for tests and tools that look inside them; the front ends use the
    // calls below.
    Board& board() { return *board_; }
    const Board& board() const { return *board_; }
    Emulator& emulator() { return *emulator_; }
    const Emulator& emulator() const { return *emulator_; }
    // What the board was built from: its parts with their types, pins and settings, its links.
    const Wiring& wiring() const;
    // The terminal on the console line: the board's first serial console. A board without one
    // shows no output and takes no typing; console() throws std::out_of_range on it.
    bool hasConsole() const { return console_ != nullptr; }
    SerialConsole& console();

    Time now() const { return emulator_->now(); }
    // Processor cycles so far, at the rates the system clock ran at.
    Cycles cycles() const;
    // Emitted when the core halts for a debugger (Emulator::debugStop()), inside the run. A
    // listener that resumes the core (Emulator::resumeFromDebug) lets the run go on as if it had
    // never stopped; otherwise the run returns StopReason::Debug.
    Signal<> debugHalted;

    // Both return early only when the core locks up or stays halted for a debugger.
    Emulator::StopReason runFor(Time duration) { return runUntil(now() + duration); }
    Emulator::StopReason runUntil(Time when);
    // Runs until `done` holds (checked at least every kPollStep and after each console byte, pin
    // level change, net change and change of what a device shows), for at most `timeout`. True
    // when it held.
    bool runUntil(const std::function<bool()>& done, Time timeout);
    // Runs until the console output from index `from` on contains `text`, for at most
    // `timeout`. Returns the index just past the match.
    std::optional<std::size_t> waitForOutput(std::string_view text, Time timeout, std::size_t from = 0);
    // Runs until the LED shows `colour`, for at most `timeout`; a colour shown only between two
    // checks counts too. True when it did (also when it shows it already).
    bool waitForLed(int colour, Time timeout);

    // Calls `action` every `period` of simulated time from now on, between two instructions, until
    // the subscription ends. An exception it throws ends the run and leaves runFor or runUntil.
    Subscription every(Time period, std::function<void()> action);

    // A system reset, as the reset button gives it (an external reset in RESC; the firmware's
    // AIRCR.SYSRESETREQ and a watchdog's reset are told apart there): the chip's models and the
    // core back to their reset values, SRAM as it is, the devices as they are. Simulated time
    // goes on.
    void reset();

    // The user at the board. Typing on a board without a console throws std::out_of_range.
    void type(std::string_view bytes) { console().type(bytes); }
    void press(Switch s) { pushSwitch(s).press(); }
    void release(Switch s) { pushSwitch(s).release(); }
    bool pressed(Switch s) const { return pushSwitch(s).pressed(); }
    // Every device on the board; one by name and type (std::out_of_range if there is none).
    const std::vector<std::unique_ptr<Device>>& devices() const;
    template <typename T>
    T& device(std::string_view name) const {
        for (const auto& d : devices())
            if (d->name() == name)
                if (auto* typed = dynamic_cast<T*>(d.get())) return *typed;
        throw std::out_of_range("the board has no such device: " + std::string(name));
    }
    // The level of each chip pin's net ("z" where nobody drives it), and each change of it; pins
    // joined by a link change together.
    Level pinLevel(PinId pin) const;
    std::vector<Subscription> watchPins(const std::function<void(PinId, const Net::Change&)>& listener);

    const std::string& consoleOutput() const;
    // Each byte the firmware sends, as it arrives, with its time.
    Signal<Time, char>& consoleBytes() { return consoleBytes_; }
    // Each net two parties start to drive to opposite levels, as it happens.
    Signal<const Contention&>& contentionStarted();
    // The board's RGB LED; std::out_of_range on a board without one.
    int ledColour() const { return led().colour(); }
    std::string_view ledColourName() const { return RgbLed::colourName(ledColour()); }
    const std::vector<RgbLed::Change>& ledHistory() const { return led().history(); }

    // Draws the console's lines (on the board as it ships UART0's, PA0 driven by the terminal and
    // PA1 by the UART) bit by bit from now on, for pin traces. Off by default: it costs a dozen
    // clock events a byte.
    void traceSerialLines();

    // The firmware crashed: the core locked up, or it sits in the handler of a fault (HardFault,
    // MemManage, BusFault or UsageFault), whatever that handler is named. crash() tells how.
    bool crashed() const;
    bool lockedUp() const { return emulator_->lockedUp(); }
    std::optional<Crash> crash() const;

    // Semihosting requests (BKPT 0xAB) served as a debugger serves them: off by default, when a
    // BKPT is a HardFault as on a chip without a debugger. The firmware's output comes through
    // semihostingOutput(); an exit request ends the run with the status exitStatus() gives.
    void setSemihosting(bool on) { emulator_->setSemihosting(on); }
    Signal<std::string_view>& semihostingOutput() { return emulator_->semihostingOutput(); }
    std::optional<int> exitStatus() const { return emulator_->exitStatus(); }

    // Each register of a block the chip has but the simulator does not model that the firmware
    // touched since the start, in the order first seen.
    const std::vector<UnmodelledAccesses::Entry>& unmodelledAccesses() const;

    State state() const;
    // The state as one JSON object on one line.
    std::string stateJson() const;
    static std::string toJson(const State& state);

private:
    PushSwitch& pushSwitch(Switch s) const;
    const RgbLed& led() const;
    void stopIfWaiting();  // a wait ends at each console byte and pin change
    struct Periodic;       // an action every() repeats
    void schedule(const std::shared_ptr<Periodic>& periodic);
    // The emulator's run, through debug halts; the chip's DebugHalt says when the core is halted.
    Emulator::StopReason runCore(Time when);
    void resetFor(ResetCause cause);

    std::unique_ptr<Board> board_;
    SerialConsole* console_;  // none on a board without one
    RgbLed* led_;
    Signal<Time, char> consoleBytes_;
    std::unique_ptr<Emulator> emulator_;
    std::unique_ptr<CoreMemory> memory_;  // the flash controller's and the µDMA's way to the core's memory
    std::unique_ptr<FlashFile> flashFile_;
    std::unique_ptr<EepromFile> eepromFile_;
    std::unique_ptr<LineWaveform> rxLine_;
    std::unique_ptr<LineWaveform> txLine_;
    std::vector<std::shared_ptr<Periodic>> periodic_;
    std::vector<Subscription> subscriptions_;  // last: they end before what they reach
    bool stopOnActivity_ = false;  // a wait is running: stop the core at the next console byte or pin change
};

}  // namespace sim
