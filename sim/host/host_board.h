#pragma once
// Test scripting for the host build of the firmware. A test creates a HostBoard, which becomes the
// board that the firmware's register accesses and busy waits reach, scripts inputs and stop
// conditions on it, and runs a firmware routine until it returns or a stop condition ends it.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "board/busy_wait.h"
#include "sim/board/board.h"
#include "sim/devices/push_switch/push_switch.h"
#include "sim/devices/rgb_led/rgb_led.h"
#include "sim/events/signal.h"
#include "sim/time/cycle_model.h"

namespace sim {

// Model time one register access takes, as the chip's cycle model counts it: the load or store
// plus two instructions that form its address and use the value.
inline constexpr Cycles kRegisterAccessCycles = cycles::kLoadStore + 2 * cycles::kDataProcessing;

// The chip's busy-wait millisecond is kBusyWaitIterations iterations of its loop: ADDS, CMP and a
// taken branch back.
inline constexpr Cycles kBusyWaitIterationCycles = 2 * cycles::kDataProcessing + cycles::kBranchTaken;
inline constexpr Cycles kBusyWaitMillisecondCycles = kBusyWaitIterations * kBusyWaitIterationCycles;

// Thrown from a register access (or a busy-wait millisecond) once a stop condition holds, to end
// a firmware routine that would otherwise never return.
struct StopRun : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One register access the firmware made: for a read, the value it got.
struct RegisterAccess {
    bool write;
    std::uint32_t address;
    std::uint32_t value;
    bool operator==(const RegisterAccess&) const = default;
};

class HostBoard {
public:
    // Becomes the current board; only one can be alive at a time. The bus starts strict: an access
    // to an unmapped or unclocked address throws BusError and fails the test.
    explicit HostBoard(const WiringOptions& wiring = {});
    explicit HostBoard(const Wiring& wiring);  // a board a file describes (board_file.h)
    ~HostBoard();
    HostBoard(const HostBoard&) = delete;
    HostBoard& operator=(const HostBoard&) = delete;

    static HostBoard& current();  // throws std::logic_error when there is none

    Board board;

    void setStrict(bool strict) { board.bus.setStrict(strict); }

    // Stop conditions, tested before every register access and after every busy-wait millisecond.
    // The first that holds throws StopRun; all conditions are then cleared, the run being over.
    void stopAt(Time when);                                   // model time has reached `when`
    void stopAfterPortReads(char port, std::uint64_t reads);  // `reads` more GPIODATA reads from now
    void stopWhen(std::function<bool()> holds, std::string reason);
    void clearStops() { stops_.clear(); }

    // Scripted inputs. "After n port reads": once n more reads of the switch's GPIODATA have been
    // made from now, so the n-th read still sees the old state.
    void pressAt(PushSwitch& sw, Time when);
    void releaseAt(PushSwitch& sw, Time when);
    void pressAfterPortReads(PushSwitch& sw, std::uint64_t reads);
    void releaseAfterPortReads(PushSwitch& sw, std::uint64_t reads);
    void afterPortReads(GpioPort& port, std::uint64_t reads, std::function<void()> action);

    // Runs a firmware routine; returns how it was stopped, or nothing when it returned by itself.
    std::optional<StopRun> run(const std::function<void()>& routine);

    // Observations.
    // Called after every register access the bus served; one that a stop condition cut off is not made.
    Signal<const RegisterAccess&> registerAccessed;
    std::uint64_t busyWaitMilliseconds() const { return busyWaitMilliseconds_; }
    std::uint64_t registerAccesses() const { return registerAccesses_; }
    const std::vector<RgbLed::Change>& ledHistory() const { return board.device<RgbLed>("RGB LED").history(); }

    // The host back ends of the register layer and of the busy wait.
    std::uint32_t registerRead(std::uint32_t address);
    void registerWrite(std::uint32_t address, std::uint32_t value);
    void busyWaitMillisecond();

    // The host back end of the core registers (board/core.h). PRIMASK keeps its one bit; every
    // write of it is told to primaskWrites with the value it then holds.
    std::uint32_t primask() const { return primask_; }
    void setPrimask(std::uint32_t value);
    std::uintptr_t psp() const { return psp_; }
    void setPsp(std::uintptr_t value) { psp_ = value; }
    // WFI: model time moves on to the clock's next event, the one that would wake the core (none
    // due: it stays), and the stop conditions are tested.
    void waitForInterrupt();
    Signal<std::uint32_t> primaskWrites;

    // The host back end of IntRegister: the handler installed for each interrupt (by exception
    // number), nullptr where none is.
    void installHandler(std::uint32_t interrupt, void (*handler)()) { handlers_[interrupt] = handler; }
    void (*handler(std::uint32_t interrupt) const)() {
        const auto found = handlers_.find(interrupt);
        return found == handlers_.end() ? nullptr : found->second;
    }

private:
    struct Stop {
        std::function<bool()> holds;
        std::string reason;
    };
    struct ReadTrigger {
        GpioPort* port;
        std::uint64_t atReads;
        std::function<void()> action;
    };

    void beginAccess();
    void checkStops();
    void runReadTriggers();

    std::vector<Stop> stops_;
    std::vector<ReadTrigger> readTriggers_;
    std::uint64_t busyWaitMilliseconds_ = 0;
    std::uint64_t registerAccesses_ = 0;
    std::uint32_t primask_ = 0;
    std::uintptr_t psp_ = 0;
    std::map<std::uint32_t, void (*)()> handlers_;
};

}  // namespace sim
