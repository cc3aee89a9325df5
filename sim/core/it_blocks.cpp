// IT blocks. An IT instruction makes the up to four instructions after it conditional; the chip
// spends a cycle on each of them whether its condition passes or not, and an exception between
// them stacks the IT state in the xPSR (bits 26:25 and 15:10) and resumes the block on return.
//
// Unicorn 2.0.1 behaviour this relies on (measured): the code hook does not run for an
// instruction whose condition fails; a uc_emu_stop from a code hook inside an IT block takes
// effect only after the block's last instruction; a stop at an exit address given to
// uc_emu_start lands exactly there, also inside a block, with the IT state in the xPSR that
// uc_reg_read gives, and a translation block cached from before ignores the exit until it is
// removed from the cache; writing the xPSR with IT bits between runs sets the IT state that the
// next instruction runs with; reads from a hook always show the IT bits 0, and a memory fault
// inside a block leaves them 0 too. So the core follows the block itself: the IT instruction
// tells how many instructions it covers, their ITSTATE follows from it, and the code hook's
// address says which of them it skipped.
//
// A stop the core knows of before the block starts (the end of the chunk, so the next clock
// event and the interrupts it raises; a run's address; a breakpoint) ends the run at an exit
// inside the block, which costs Unicorn a translation or two, or, when the instructions before
// the stop only compute in registers, the IT engine gets there from a copy of them (it_engine.cpp).
// One that only an instruction of the block itself brings about (a model access that pends an
// exception or asks to stop, a check of that instruction: FP use, division by zero, alignment, a
// watchpoint) cannot be known ahead and still lands after the block's last instruction, as
// Unicorn defers it; the fault of such a check is taken with that instruction's address stacked.
#include "sim/core/core_state.h"

namespace sim {

namespace {

constexpr std::uint16_t kItMask = 0xFF00;
constexpr std::uint16_t kIt = 0xBF00;
constexpr std::uint8_t kItBlockMask = 0x0F;  // ITSTATE[3:0]: 0 outside a block
constexpr std::uint8_t kItCondition = 0xE0;  // ITSTATE[7:5], kept as the block advances
constexpr std::uint8_t kItAdvancing = 0x1F;  // ITSTATE[4:0], shifted left per instruction
constexpr std::uint8_t kItLastInstruction = 0x07;
constexpr unsigned kWideShift = 11;
constexpr unsigned kWideFirst = 0b11101;
// The IT bits of the xPSR: ITSTATE[1:0] in bits 26:25, ITSTATE[7:2] in bits 15:10.
constexpr unsigned kXpsrItLowShift = 25;
constexpr std::uint32_t kXpsrItLow = 0x3u << kXpsrItLowShift;
constexpr unsigned kXpsrItHighShift = 8;
constexpr std::uint32_t kXpsrItHigh = 0xFCu << kXpsrItHighShift;

std::uint8_t advance(std::uint8_t state) {
    if ((state & kItLastInstruction) == 0) return 0;
    return static_cast<std::uint8_t>((state & kItCondition) | ((state << 1) & kItAdvancing));
}

std::uint8_t itStateOf(std::uint32_t xpsr) {
    return static_cast<std::uint8_t>(((xpsr & kXpsrItLow) >> kXpsrItLowShift) |
                                     ((xpsr & kXpsrItHigh) >> kXpsrItHighShift));
}

}  // namespace

std::uint32_t Emulator::Impl::instructionSize(std::uint32_t address) const {
    return (fetchHalf(address) >> kWideShift) >= kWideFirst ? 4 : 2;
}

std::optional<std::uint32_t> Emulator::Impl::exitInIt(std::uint32_t first, std::uint8_t state,
                                                      std::uint64_t before) const {
    std::uint64_t index = before;  // of the instruction at `at` among those executed
    for (std::uint32_t at = first; state != 0; at += instructionSize(at), state = advance(state), ++index)
        if (index == budgetEnd || (stopAddress && at == *stopAddress) || breakpointIn(at, 1)) return at;
    return std::nullopt;
}

bool Emulator::Impl::followIt(std::uint32_t address) {
    if (handedBack) return false;  // the run stops before this instruction
    if (it.state != 0) {
        // Walk the rest of the block: the instructions before `address` were skipped.
        std::uint64_t skipped = 0;
        std::uint32_t at = it.next;
        std::uint8_t state = it.state;
        while (state != 0 && at != address) {
            at += instructionSize(at);
            state = advance(state);
            ++skipped;
        }
        // Anywhere else the block was left by a branch, with nothing more to count.
        if (state != 0 || at == address) executed += skipped;
        if (state == 0) {
            it.state = 0;
        } else {
            it.last = address;
            it.lastState = state;
            it.next = address + instructionSize(address);
            it.state = advance(state);
            return false;
        }
    }
    const std::uint16_t half = fetchHalf(address);
    if (!itInBlock || (half & kItMask) != kIt || (half & kItBlockMask) == 0) return false;
    const auto state = static_cast<std::uint8_t>(half);
    if (!(itExit && itExitFrom == address)) {
        // A stop inside the block: stop before the IT instruction, then run to the exit.
        if (const auto exit = exitInIt(address + 2, state, executed + 1)) {
            itExit = exit;
            itExitFrom = address;
            stopBefore(address);
            return true;
        }
    }
    it = {address + 2, state, 0, 0};
    return false;
}

void Emulator::Impl::planItExit(std::uint32_t start) {
    if (it.state == 0 || it.next != start || (itExit && itExitFrom == start)) return;
    // The instruction at start is not where the run stops, or it would not start.
    if (const auto exit = exitInIt(start + instructionSize(start), advance(it.state), executed + 1)) {
        itExit = exit;
        itExitFrom = start;
    }
}

void Emulator::Impl::settleIt(std::uint32_t pc) {
    if (it.lastState != 0 && pc == it.last) {
        // Its hook ran, but the instruction did not: the run stopped or faulted on it.
        it.next = it.last;
        it.state = it.lastState;
        it.lastState = 0;
        return;
    }
    it.lastState = 0;
    if (it.state == 0) return;
    std::uint64_t skipped = 0;
    std::uint32_t at = it.next;
    std::uint8_t state = it.state;
    while (state != 0 && at != pc) {
        at += instructionSize(at);
        state = advance(state);
        ++skipped;
    }
    if (state != 0 || at == pc) executed += skipped;
    it.next = pc;
    it.state = state;
}

void Emulator::Impl::itFromXpsr(std::uint32_t pc) { it = {pc, itStateOf(read(UC_ARM_REG_XPSR)), 0, 0}; }

std::uint32_t Emulator::Impl::itBitsAt(std::uint32_t pc) const {
    if (it.state == 0 || it.next != pc) return 0;
    return ((std::uint32_t{it.state} << kXpsrItLowShift) & kXpsrItLow) |
           ((std::uint32_t{it.state} << kXpsrItHighShift) & kXpsrItHigh);
}

void Emulator::Impl::itFromStackedXpsr(std::uint32_t xpsr, std::uint32_t pc) { it = {pc, itStateOf(xpsr), 0, 0}; }

void Emulator::Impl::leaveIt() { it = {}; }

}  // namespace sim
