/*
 * Carries the debugger's requests to the emulator and turns the emulator's halts into stop events.
 * A register number selects one of three consecutive ranges: the table of core and system
 * registers, the doubles, then fpscr. Breakpoints and watchpoints are set in the emulator and also
 * recorded here, so that release can remove them when the session detaches.
 */
#include "sim/debug/simulation_target.h"

#include <cstdio>

#include "sim/debug/target_description.h"

namespace sim::debug {

namespace {

using Reg = Emulator::Reg;

// The core and system registers by their numbers in the target description.
constexpr Reg kIntegerRegisters[] = {Reg::R0,  Reg::R1,      Reg::R2,      Reg::R3,        Reg::R4,     Reg::R5,
                                     Reg::R6,  Reg::R7,      Reg::R8,      Reg::R9,        Reg::R10,    Reg::R11,
                                     Reg::R12, Reg::SP,      Reg::LR,      Reg::PC,        Reg::XPSR,   Reg::MSP,
                                     Reg::PSP, Reg::PRIMASK, Reg::BASEPRI, Reg::FAULTMASK, Reg::CONTROL};
// The table's index is the register number, so its length must equal the number of the first
// double. This checks the count, not the order of the entries.
static_assert(std::size(kIntegerRegisters) == kFirstDoubleRegister);

Emulator::Access accessOf(WatchKind kind) {
    switch (kind) {
    case WatchKind::Write: return Emulator::Access::Write;
    case WatchKind::Read: return Emulator::Access::Read;
    case WatchKind::Access: break;
    }
    return Emulator::Access::Either;
}

}  // namespace

StopEvent stopEventOf(const Emulator::DebugStop& stop) {
    using Kind = Emulator::DebugStop::Kind;
    switch (stop.kind) {
    // The WatchKind only fills the place before the address; it carries no meaning for a
    // breakpoint or a fault.
    case Kind::Breakpoint: return {StopEvent::Kind::Breakpoint, WatchKind::Write, stop.address};
    case Kind::Watchpoint: {
        // An access that is neither a plain write nor a plain read is reported as
        // WatchKind::Access.
        const WatchKind kind = stop.access == Emulator::Access::Write  ? WatchKind::Write
                               : stop.access == Emulator::Access::Read ? WatchKind::Read
                                                                       : WatchKind::Access;
        return {StopEvent::Kind::Watchpoint, kind, stop.address};
    }
    case Kind::Step: return {StopEvent::Kind::Step};
    case Kind::Interrupted: return {StopEvent::Kind::Interrupted};
    case Kind::Fault: return {StopEvent::Kind::Fault, WatchKind::Write, stop.address};
    }
    return {};
}

std::optional<std::uint64_t> SimulationTarget::readRegister(unsigned number) {
    const Emulator& core = sim_.emulator();
    // The tests run in ascending order, each relying on the one before. Number 25 is past the 23
    // table entries and becomes double 25 - 23 = 2; 39 is fpscr, and 40 is the first number
    // refused.
    if (number < kFirstDoubleRegister) return core.reg(kIntegerRegisters[number]);
    if (number < kFirstDoubleRegister + kDoubleRegisters) return core.fpDouble(number - kFirstDoubleRegister);
    if (number < kRegisters.size()) return core.fpscr();
    return std::nullopt;
}

bool SimulationTarget::writeRegister(unsigned number, std::uint64_t value) {
    Emulator& core = sim_.emulator();
    // The table's registers and fpscr take the low 32 bits and drop the rest; a double takes all
    // 64.
    const auto word = static_cast<std::uint32_t>(value);
    if (number < kFirstDoubleRegister)
        core.setReg(kIntegerRegisters[number], word);
    else if (number < kFirstDoubleRegister + kDoubleRegisters)
        core.setFpDouble(number - kFirstDoubleRegister, value);
    else if (number < kRegisters.size())
        core.setFpscr(word);
    else
        return false;
    return true;
}

std::size_t SimulationTarget::readMemory(std::uint32_t address, std::span<std::uint8_t> bytes) {
    return sim_.emulator().debugRead(address, bytes);
}

std::size_t SimulationTarget::writeMemory(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    return sim_.emulator().debugWrite(address, bytes);
}

bool SimulationTarget::setBreakpoint(std::uint32_t address, bool present) {
    sim_.emulator().setBreakpoint(address, present);
    // A set holds an address once, so a breakpoint set twice is forgotten after one removal.
    if (present)
        breakpoints_.insert(address);
    else
        breakpoints_.erase(address);
    return true;
}

bool SimulationTarget::setWatchpoint(WatchKind kind, std::uint32_t address, std::uint32_t length, bool present) {
    const Emulator::Access access = accessOf(kind);
    sim_.emulator().setWatchpoint(address, length, access, present);
    // Address, length and access together form the key: a removal must name the same three as the
    // insertion, or the record stays.
    if (present)
        watchpoints_.insert({address, length, access});
    else
        watchpoints_.erase({address, length, access});
    return true;
}

void SimulationTarget::resume(bool step) { sim_.emulator().resumeFromDebug(step); }

void SimulationTarget::interrupt() { sim_.emulator().requestDebugStop(); }

void SimulationTarget::reset() { sim_.reset(); }

std::string SimulationTarget::timeReport() const {
    char text[128];
    // The casts make the arguments match %llu whatever integer type the counters have; snprintf
    // cuts the text to the buffer.
    std::snprintf(text, sizeof text, "simulated time %.9f s: %llu cycles, %llu instructions since reset",
                  toSeconds(sim_.now()), static_cast<unsigned long long>(sim_.cycles()),
                  static_cast<unsigned long long>(sim_.emulator().instructions()));
    return text;
}

// The order matters: the loops need the sets, so these are cleared afterwards, and the core
// resumes last, since it could otherwise halt again at a point not yet removed. A core that is not
// halted is left alone.
void SimulationTarget::release() {
    Emulator& core = sim_.emulator();
    for (const std::uint32_t address : breakpoints_) core.setBreakpoint(address, false);
    for (const auto& [address, length, access] : watchpoints_) core.setWatchpoint(address, length, access, false);
    breakpoints_.clear();
    watchpoints_.clear();
    if (core.debugStop()) core.resumeFromDebug(false);
}

void SimulationTarget::detach() { release(); }

// Starts the board afresh, where detach lets the program run on from where it is.
void SimulationTarget::kill() { sim_.reset(); }

std::optional<std::string> SimulationTarget::monitorCommand(std::string_view command) {
    // Until addMonitorCommands has supplied a function, run is empty and calling it would throw,
    // so every command counts as unknown.
    return extraMonitor_.run ? extraMonitor_.run(command) : std::nullopt;
}

}  // namespace sim::debug
