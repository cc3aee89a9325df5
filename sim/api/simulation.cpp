/*
 * Ties a board model and a processor core into one simulation that can be run, waited on and
 * reported. The constructor builds the board, then the core on it, then the memory port and the
 * optional storage files, and subscribes to the signals that matter to a wait. Running goes
 * through runCore, which handles debugger halts; the timed run and the conditional wait are loops
 * around it. Listeners ask the core to stop only while a wait is on, so that its condition is
 * tested again promptly. Reports are collected into a State first and turned into JSON from that
 * alone.
 */
#include "sim/api/simulation.h"

#include <algorithm>

#include "board/regs/eeprom.h"
#include "board/regs/flash.h"
#include "board/regs/scb.h"
#include "board/regs/udma.h"
#include "sim/api/core_memory.h"
#include "sim/api/memory_files.h"
#include "sim/api/reset_causes.h"
#include "sim/board/board.h"
#include "sim/devices/spi_flash/spi_flash.h"
#include "sim/json/json.h"
#include "sim/peripherals/uart/frame_format.h"
#include "sim/peripherals/udma/udma.h"

namespace sim {

namespace {

using Reg = Emulator::Reg;
// The core registers the state report gives, in its order.
constexpr std::pair<const char*, Reg> kReportedRegisters[] = {
    {"r0", Reg::R0},           {"r1", Reg::R1},
    {"r2", Reg::R2},           {"r3", Reg::R3},
    {"r4", Reg::R4},           {"r5", Reg::R5},
    {"r6", Reg::R6},           {"r7", Reg::R7},
    {"r8", Reg::R8},           {"r9", Reg::R9},
    {"r10", Reg::R10},         {"r11", Reg::R11},
    {"r12", Reg::R12},         {"sp", Reg::SP},
    {"lr", Reg::LR},           {"pc", Reg::PC},
    {"xpsr", Reg::XPSR},       {"msp", Reg::MSP},
    {"psp", Reg::PSP},         {"primask", Reg::PRIMASK},
    {"basepri", Reg::BASEPRI}, {"faultmask", Reg::FAULTMASK},
    {"control", Reg::CONTROL},
};
constexpr std::pair<const char*, std::uint32_t> kFaultStatusRegisters[] = {
    {"cfsr", CFSR}, {"hfsr", HFSR}, {"mmfar", MMFAR}, {"bfar", BFAR}};

// Null for every other exception, which crashed() takes as not being in a fault handler.
const char* faultHandler(unsigned exception) {
    switch (exception) {
    case EXC_HARDFAULT: return "HardFault";
    case EXC_MEMMANAGE: return "MemManage";
    case EXC_BUSFAULT: return "BusFault";
    case EXC_USAGEFAULT: return "UsageFault";
    default: return nullptr;
    }
}

// The first device of the type in the board's order, or null. The board keeps ownership.
template <typename T>
T* firstOf(const Board& board) {
    for (const auto& d : board.devices())
        if (auto* typed = dynamic_cast<T*>(d.get())) return typed;
    return nullptr;
}

// The board's console, of the terminals on it.
SerialConsole* consoleOf(const Board& board) {
    for (const auto& d : board.devices())
        if (auto* terminal = dynamic_cast<SerialConsole*>(d.get()); terminal && terminal->isConsole()) return terminal;
    return nullptr;
}

// The memory blocks' state as the registers show it, read without side effects.
std::string storageState(const Chip& chip) {
    // A register that peek cannot show is reported as 0.
    const auto shown = [](Block& block, std::uint32_t offset) { return block.peek(offset).value_or(0); };
    auto& flash = chip.block<FlashController>("Flash Control");
    auto& eeprom = chip.block<Eeprom>("EEPROM");
    auto& dma = chip.block<Udma>("uDMA");
    json::Object flashState, eepromState, dmaState, out;
    flashState.add("busy", flash.busy()).add("fcris", json::hex(shown(flash, FCRIS)));
    eepromState.add("working", eeprom.working()).add("eedone", json::hex(shown(eeprom, EEDONE)));
    dmaState.add("enabled", json::hex(shown(dma, DMAENASET)))
        .add("completed", json::hex(shown(dma, DMACHIS)))
        .add("error", shown(dma, DMAERRCLR) != 0);
    out.raw("flash", flashState.str()).raw("eeprom", eepromState.str()).raw("udma", dmaState.str());
    return out.str();
}

}  // namespace

// One repeating action. The list periodic_ owns it, while the clock's callback and the caller's
// subscription hold weak pointers. The event is replaced at each scheduling, so it names the
// firing still to come.
struct Simulation::Periodic {
    Time period;
    std::function<void()> action;
    Clock::EventId event = 0;
};

Simulation::Simulation(const std::string& elfPath, Options options) : Simulation(ElfImage::load(elfPath), options) {}

Simulation::Simulation(ElfImage image, Options options)
    : board_(std::make_unique<Board>(withOptions(options.board ? *options.board : boardWiring(), options.wiring))),
      console_(consoleOf(*board_)),
      led_(firstOf<RgbLed>(*board_)) {
    // Every terminal on the board without a line setting of its own takes the command line's.
    for (const Part& part : wiring().parts)
        if (!part.settings.has(SerialConsole::kLineSetting))
            for (const auto& device : board_->devices())
                if (auto* terminal = dynamic_cast<SerialConsole*>(device.get());
                    terminal && device->name() == part.name)
                    terminal->setLine(options.line);
    if (console_) {
        // The byte is passed on before the stop is requested, so its listeners have seen it by the
        // time the wait tests its condition.
        subscriptions_.push_back(console_->received.subscribe([this](Time at, char c) {
            consoleBytes_.emit(at, c);
            stopIfWaiting();
        }));
    }
    // The edges a bus clocks out in quiet events are seen at the core's next access instead: a
    // wait stopped at each of them would cost more than it runs.
    for (GpioPort* port : board_->gpioPorts())
        subscriptions_.push_back(port->levelChanged.subscribe([this](const GpioPort::LevelChange&) {
            if (!board_->clock.quiet()) stopIfWaiting();
        }));
    // A pin the port does not read (not digitally enabled) still changes what a device sees.
    for (unsigned i = 0; i < PinId::kCount; ++i)
        subscriptions_.push_back(board_->net(PinId::fromIndex(i)).changed.subscribe([this](const Net::Change&) {
            if (!board_->clock.quiet()) stopIfWaiting();
        }));
    // A change in what a device shows, such as the LED's colour, can also be what a wait is
    // looking for.
    for (const auto& device : board_->devices())
        subscriptions_.push_back(device->shownChanged.subscribe([this] { stopIfWaiting(); }));
    // The order from here on matters: the memory port needs the core, the board's blocks are given
    // the port, and the flash file is laid over an array that already holds the image.
    emulator_ = std::make_unique<Emulator>(*board_, std::move(image), options.sramSeed);
    memory_ = std::make_unique<CoreMemory>(*emulator_, *board_);
    board_->attachMemory(*memory_);
    // An empty path means that this memory is not kept in a file.
    if (!options.flashFile.empty())
        flashFile_ = std::make_unique<FlashFile>(options.flashFile, *emulator_,
                                                 board_->chip.block<FlashController>("Flash Control"),
                                                 board_->chip.storage.protection);
    if (!options.eepromFile.empty())
        eepromFile_ = std::make_unique<EepromFile>(options.eepromFile, board_->chip.block<Eeprom>("EEPROM"));
    if (!options.spiFlashFile.empty()) {
        // Unlike the two on-chip memories, this device depends on the wiring, so asking to keep it
        // on a board without one is an error.
        SpiFlash* flash = firstOf<SpiFlash>(*board_);
        if (!flash) throw std::runtime_error("the board has no SPI flash to keep in " + options.spiFlashFile);
        flash->keepIn(options.spiFlashFile);
    }
    // The firmware's own reset request, or a watchdog's, resets the whole chip, not only the core.
    subscriptions_.push_back(
        emulator_->resetRequests().subscribe([this] { resetFor(board_->chip.takeRequestedResetCause()); }));
    // A request made by a block's clock event comes between two of the core's stretches of work,
    // where the core does not look for one until its next: the run is stopped so that the core
    // takes the reset before it goes on.
    subscriptions_.push_back(board_->scs.resetRequested.subscribe([this] { emulator_->requestStop(); }));
}

// Calls the action once per period, the first time one period from now and not at once. The
// returned subscription ends it. The period must be above zero, or the clock would never get past
// the current time.
Subscription Simulation::every(Time period, std::function<void()> action) {
    auto periodic = std::make_shared<Periodic>(Periodic{period, std::move(action)});
    periodic_.push_back(periodic);
    schedule(periodic);
    // The simulation may end first: then its clock and the periodic action are gone with it.
    return Subscription([this, weak = std::weak_ptr(periodic)] {
        const auto p = weak.lock();
        if (!p) return;
        // The event is cancelled before the entry is erased: its callback uses the locked pointer
        // without testing it, so it must not fire once the entry is gone.
        board_->clock.cancel(p->event);
        std::erase(periodic_, p);
    });
}

void Simulation::schedule(const std::shared_ptr<Periodic>& periodic) {
    periodic->event = board_->clock.scheduleIn(periodic->period, [this, weak = std::weak_ptr(periodic)] {
        // Kept while it runs, should the action end its own subscription.
        const auto p = weak.lock();
        // Scheduled again first, so that an action that throws keeps its period.
        schedule(p);
        p->action();
    });
}

// Hands the board its plain memory again before the members are destroyed, so that no block is
// left with a reference to a port that no longer exists.
Simulation::~Simulation() {
    // The board outlives the port over the core.
    board_->attachMemory(board_->plainMemory);
}

Cycles Simulation::cycles() const { return board_->clock.cycles(); }

const std::vector<std::unique_ptr<Device>>& Simulation::devices() const { return board_->devices(); }

Level Simulation::pinLevel(PinId pin) const { return board_->net(pin).level(); }

Signal<const Contention&>& Simulation::contentionStarted() { return board_->contentionStarted; }

const std::vector<UnmodelledAccesses::Entry>& Simulation::unmodelledAccesses() const {
    return board_->bus.unmodelled.entries();
}

const Wiring& Simulation::wiring() const { return board_->wiring(); }

// Throws on a board without a console, whereas consoleOutput() gives an empty text there, so waits
// on output simply time out.
SerialConsole& Simulation::console() {
    if (!console_) throw std::out_of_range("the board has no serial console");
    return *console_;
}

const std::string& Simulation::consoleOutput() const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string none;
    return console_ ? console_->output() : none;
}

const RgbLed& Simulation::led() const {
    if (!led_) throw std::out_of_range("the board has no RGB LED");
    return *led_;
}

PushSwitch& Simulation::pushSwitch(Switch s) const {
    return board_->device<PushSwitch>(s == Switch::SW1 ? "SW1" : "SW2");
}

void Simulation::reset() { resetFor(ResetCause::External); }

// The board is reset first, so that the core restarts on a chip already in its reset state.
void Simulation::resetFor(ResetCause cause) {
    board_->resetChip(cause);
    emulator_->reset();
}

void Simulation::stopIfWaiting() {
    // The flag is set only by the conditional wait. In a plain timed run these signals therefore
    // do not interrupt the core.
    if (stopOnActivity_) emulator_->requestStop();
}

// Runs the core up to the given time, and treats a debugger stop as a pause. The halt is shown to
// the chip and debugHalted is emitted; if a listener has resumed the core by the time emit
// returns, the loop runs on towards the same time. Otherwise the stop is returned with the halt
// still set, and the next call clears it.
Emulator::StopReason Simulation::runCore(Time when) {
    DebugHalt& halt = board_->chip.debugHalt;
    for (;;) {
        halt.set(false);
        const Emulator::StopReason reason = emulator_->runUntil(when);
        if (reason != Emulator::StopReason::Debug) return reason;
        halt.set(true);
        debugHalted.emit();
        if (emulator_->debugStop()) return reason;  // nobody resumed the core
    }
}

Emulator::StopReason Simulation::runUntil(Time when) {
    // A stop requested by a listener outside a wait would end this run early: run on to `when`.
    for (;;) {
        const Emulator::StopReason reason = runCore(when);
        // Only a requested stop is run through; any other reason ends the run, even before the
        // time is reached.
        if (reason != Emulator::StopReason::Requested || now() >= when) return reason;
    }
}

// Runs until the condition holds and returns whether it did. It is tested before the core moves,
// so one that already holds costs no simulated time. The wait also gives up at the deadline, on a
// lockup, when the program has exited and on a debugger stop that nobody resumed.
bool Simulation::runUntil(const std::function<bool()>& done, Time timeout) {
    const Time deadline = now() + timeout;
    stopOnActivity_ = true;
    bool held = done();
    while (!held && now() < deadline && !emulator_->lockedUp() && !emulator_->exitStatus()) {
        // Each stretch is at most kPollStep long, so a condition that no signal announces is still
        // tested regularly; activity ends a stretch sooner. The minimum keeps the last one from
        // running past the deadline.
        if (runCore(std::min(deadline, now() + kPollStep)) == Emulator::StopReason::Debug) break;
        held = done();
    }
    stopOnActivity_ = false;
    return held;
}

// Returns the offset just past the text, ready to be the next call's from. With the output "ok> ",
// waiting for "ok" from 0 gives 2, and then for "> " from 2 gives 4.
std::optional<std::size_t> Simulation::waitForOutput(std::string_view text, Time timeout, std::size_t from) {
    std::size_t found = std::string::npos;
    runUntil(
        [&] {
            // A start beyond the present output is clamped to its end, so the search begins there
            // until the output has grown.
            found = consoleOutput().find(text, std::min(from, consoleOutput().size()));
            return found != std::string::npos;
        },
        timeout);
    if (found == std::string::npos) return std::nullopt;
    return found + text.size();
}

bool Simulation::waitForLed(int colour, Time timeout) {
    std::size_t seen = ledHistory().size() - 1;  // the colour showing now counts
    return runUntil(
        [&] {
            const auto& history = ledHistory();
            // Searches every change since the last test, so a colour that came and went between
            // two tests is still found.
            const bool shown = std::any_of(history.begin() + static_cast<std::ptrdiff_t>(seen), history.end(),
                                           [&](const RgbLed::Change& c) { return c.colour == colour; });
            // Steps back to the newest entry, not past it. With 3 entries seen is 2; after two
            // more changes entries 2 to 4 are searched and seen becomes 4.
            seen = history.size() - 1;
            return shown;
        },
        timeout);
}

void Simulation::traceSerialLines() {
    // A second call changes nothing, so the lines are never driven twice; without a console there
    // is nothing to trace.
    if (rxLine_ || !console_) return;
    // The terminals are named from the console's side: its tx feeds the chip's receive line, and
    // its rx is the pin on which the UART transmits.
    Terminal& terminalOut = board_->terminal(console_->name(), "tx");
    const Terminal& uartOut = board_->terminal(console_->name(), "rx");
    GpioPort& port = board_->gpio(uartOut.pin().port);
    Uart& uart = console_->uart();
    rxLine_ = std::make_unique<LineWaveform>(
        board_->clock, [&terminalOut](bool high) { terminalOut.drive(high ? Drive::High : Drive::Low); });
    txLine_ = std::make_unique<LineWaveform>(board_->clock, [&port, &uartOut](bool high) {
        port.setAlternateDrive(uartOut.pin().pin, uartOut.function(), high ? Drive::High : Drive::Low);
    });
    subscriptions_.push_back(
        console_->frameStarted.subscribe([this](Time, char c, const SerialFrame& format, Time frame) {
            rxLine_->frame(static_cast<std::uint8_t>(c), format, frame);
        }));
    subscriptions_.push_back(uart.frameStarted.subscribe([this, &uart](Time, std::uint8_t byte) {
        // The format and baud clock are read as each frame starts, so settings the firmware
        // changes apply from its next frame.
        txLine_->frame(byte, serialFrame(uart.lineControl()), uart.baudClock(), uart.frameTicks());
    }));
}

// Each pin gets its own copy of the listener. The caller must hold on to the returned
// subscriptions for as long as it wants the calls.
std::vector<Subscription> Simulation::watchPins(const std::function<void(PinId, const Net::Change&)>& listener) {
    std::vector<Subscription> subscriptions;
    for (unsigned i = 0; i < PinId::kCount; ++i) {
        const PinId pin = PinId::fromIndex(i);
        subscriptions.push_back(
            board_->net(pin).changed.subscribe([listener, pin](const Net::Change& c) { listener(pin, c); }));
    }
    return subscriptions;
}

// Tells the present state, not the history: firmware that has returned from a fault handler no
// longer counts as crashed.
bool Simulation::crashed() const { return emulator_->lockedUp() || faultHandler(emulator_->activeException()); }

std::optional<Simulation::Crash> Simulation::crash() const {
    if (!crashed()) return std::nullopt;
    const Emulator& core = *emulator_;
    const auto told = [&core](const Emulator::Fault& f) {
        return CrashFault{f.at, f.pc, core.image().symbolAt(f.pc), f.cause};
    };
    Crash c{core.lockedUp(), "", core.currentFunction(), std::nullopt, std::nullopt, core.faultStatus()};
    // A locked-up core keeps the handler name empty, even when a fault exception is still active.
    if (const char* handler = faultHandler(core.activeException()); handler && !c.lockedUp) c.handler = handler;
    // The latest fault recorded; a lockup's own fault is reported separately below.
    if (!core.faults().empty()) c.fault = told(core.faults().back());
    if (core.lockup()) c.lockup = told(*core.lockup());
    return c;
}

Simulation::State Simulation::state() const {
    const Emulator& core = *emulator_;
    State s{};
    s.time = core.now();
    s.cycles = cycles();
    s.instructions = core.instructions();
    s.systemClock = board_->sysctl.systemClock();
    json::Object devices;
    for (const auto& device : board_->devices()) device->writeState(devices);
    s.devices = devices.str();
    json::Object blocks;
    for (const Chip::Entry& e : board_->chip.blocks()) {
        // Blocks without a model, or whose clock gate is closed, are left out.
        if (!e.modelled() || (e.row.gate && !board_->sysctl.clocked(e.row.gate->kind, e.row.gate->instance))) continue;
        json::Object members;
        e.block->writeState(members);
        // Comparing with an empty object's text leaves out a block that wrote no members.
        if (const std::string text = members.str(); text != json::Object().str()) blocks.raw(e.row.name, text);
    }
    s.blocks = blocks.str();
    s.storage = storageState(board_->chip);
    s.pc = core.pc();
    s.function = core.currentFunction();
    s.inFaultHandler = core.inFaultHandler();
    s.inDefaultHandler = core.inDefaultHandler();
    s.lockedUp = core.lockedUp();
    s.sleep = core.sleep();
    if (core.lockup()) s.lockupCause = core.lockup()->cause;
    s.stackLowest = core.stackLowWater();
    s.stackSize = core.startupStackBytes();
    // The stack grows down from the end of its array, so the bytes used are that end minus the
    // lowest address reached: base 0x20000000, size 256 and lowest 0x200000C0 give 64. Without the
    // symbol or either figure the value stays unset.
    if (const auto stack = core.image().symbol("pui32Stack"); stack && s.stackSize && s.stackLowest)
        s.stackBytesUsed = *stack + *s.stackSize - *s.stackLowest;
    s.unmodelledAccesses = board_->bus.unmodelled.entries();
    s.contentions = board_->contentions();
    s.resetCauses = resetCauses(*board_);
    for (const auto& [name, r] : kReportedRegisters) s.registers.emplace_back(name, core.reg(r));
    for (const auto& [name, address] : kFaultStatusRegisters)
        s.faultStatus.emplace_back(name, board_->scs.read(address - SCS_BASE));
    return s;
}

std::string Simulation::stateJson() const { return toJson(state()); }

// Uses the collected State alone. A value that is unset is written as null, so its key is present
// in every report.
std::string Simulation::toJson(const State& s) {
    json::Object stack;
    if (s.stackLowest)
        stack.add("lowest_address", json::hex(*s.stackLowest));
    else
        stack.null("lowest_address");
    if (s.stackBytesUsed)
        stack.add("bytes_used", std::uint64_t{*s.stackBytesUsed});
    else
        stack.null("bytes_used");
    if (s.stackSize)
        stack.add("size", std::uint64_t{*s.stackSize});
    else
        stack.null("size");

    json::Object clock;
    clock.add("hz", s.systemClock.hz)
        .add("source", clockSourceName(s.systemClock.source))
        .add("oscillator", clockSourceName(s.systemClock.oscillator))
        .add("divisor", std::uint64_t{s.systemClock.divisor})
        .add("above_maximum", s.systemClock.aboveMaximum());

    json::Object out;
    out.add("time_s", toSeconds(s.time)).add("cycles", std::uint64_t{s.cycles}).add("instructions", s.instructions);
    out.raw("system_clock", clock.str());
    // Merges the devices' members into the top level, while the blocks go under a key of their
    // own.
    out.members(s.devices);
    out.raw("blocks", s.blocks);
    out.members(s.storage);
    out.add("pc", json::hex(s.pc))
        .add("function", s.function)
        .add("in_fault_handler", s.inFaultHandler)
        .add("in_default_handler", s.inDefaultHandler)
        .add("locked_up", s.lockedUp)
        .add("sleep", s.sleep == Emulator::Sleep::Wfi   ? "wfi"
                      : s.sleep == Emulator::Sleep::Wfe ? "wfe"
                                                        : "awake");
    if (s.lockedUp)
        out.add("lockup_cause", s.lockupCause);
    else
        out.null("lockup_cause");
    out.raw("stack", stack.str());
    out.raw("reset_causes", s.resetCauses);
    std::string contentions = "[";
    for (const Contention& c : s.contentions) {
        json::Object entry;
        entry.add("net", c.net).add("time_s", toSeconds(c.at)).add("drivers", c.drivers);
        // The text starts as the opening bracket, so a length above 1 means that an entry precedes
        // this one and a comma is due.
        contentions += (contentions.size() > 1 ? "," : "") + entry.str();
    }
    out.raw("contention", contentions + "]");
    std::string unmodelled = "[";
    for (const UnmodelledAccesses::Entry& e : s.unmodelledAccesses) {
        json::Object entry;
        entry.add("block", e.block)
            .add("offset", json::hex(e.offset))
            .add("access", e.write ? "write" : "read")
            .add("count", e.count);
        unmodelled += (unmodelled.size() > 1 ? "," : "") + entry.str();
    }
    out.raw("unmodelled_accesses", unmodelled + "]");
    const auto registers = [](const std::vector<std::pair<std::string, std::uint32_t>>& values) {
        json::Object object;
        for (const auto& [name, value] : values) object.add(name, json::hex(value));
        return object.str();
    };
    out.raw("registers", registers(s.registers)).raw("fault_status", registers(s.faultStatus));
    return out.str();
}

}  // namespace sim
