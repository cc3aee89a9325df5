// Idle skipping: a firmware loop that polls a peripheral register which cannot change before the
// next clock event has its remaining iterations up to that event counted instead of executed.
// The instruction count, the simulated time and every register come out exactly as if they had
// run; only the host time is saved. See IdleProbe for when a loop qualifies.
#include <algorithm>

#include "sim/board/board.h"
#include "sim/core/core_state.h"

namespace sim {

namespace {

constexpr std::array kLoopRegisters{
    UC_ARM_REG_R0,      UC_ARM_REG_R1,      UC_ARM_REG_R2,      UC_ARM_REG_R3,        UC_ARM_REG_R4,   UC_ARM_REG_R5,
    UC_ARM_REG_R6,      UC_ARM_REG_R7,      UC_ARM_REG_R8,      UC_ARM_REG_R9,        UC_ARM_REG_R10,  UC_ARM_REG_R11,
    UC_ARM_REG_R12,     UC_ARM_REG_SP,      UC_ARM_REG_LR,      UC_ARM_REG_XPSR,      UC_ARM_REG_MSP,  UC_ARM_REG_PSP,
    UC_ARM_REG_CONTROL, UC_ARM_REG_PRIMASK, UC_ARM_REG_BASEPRI, UC_ARM_REG_FAULTMASK, UC_ARM_REG_FPSCR};
constexpr int kFpRegisters = 32;  // S0-S31

}  // namespace

std::vector<std::uint32_t> Emulator::Impl::loopState() const {
    std::vector<std::uint32_t> state;
    state.reserve(kLoopRegisters.size() + kFpRegisters);
    for (const int r : kLoopRegisters) state.push_back(read(r));
    for (int s = 0; s < kFpRegisters; ++s) state.push_back(read(UC_ARM_REG_S0 + s));
    return state;
}

void Emulator::Impl::noteIdleRead(std::uint32_t address, std::uint32_t value) {
    IdleProbe& p = idle;
    const std::uint64_t period = executed - p.at;
    const bool same = address == p.address && value == p.value && period == p.period && stores == p.stores &&
                      peripheralAccesses == p.accesses + 1;
    p.repeats = same ? p.repeats + 1 : 0;
    p.address = address;
    p.value = value;
    p.period = period;
    p.at = executed;
    p.stores = stores;
    p.accesses = peripheralAccesses;
    // A watchpoint or a step must see every pass of the loop. A breakpoint needs nothing: a loop
    // that passes one halts in its first pass, before it could qualify.
    if (idleSkipping && !debugNeedsPrecise() && p.stage == IdleProbe::Stage::Watching &&
        p.repeats >= IdleProbe::kRepeats << std::min(p.failures, IdleProbe::kMaxBackoff)) {
        p.stage = IdleProbe::Stage::Snapshot;
        checkpoint = executed;
    }
}

void Emulator::Impl::probeIdle(std::uint32_t pc) {
    IdleProbe& p = idle;
    if (p.stage == IdleProbe::Stage::Snapshot) {
        p.pc = pc;
        p.snapshotAt = executed;
        p.snapshotStores = stores;
        p.snapshotAccesses = peripheralAccesses;
        p.snapshotRepeats = p.repeats;
        p.registers = loopState();
        p.stage = IdleProbe::Stage::Confirm;
        return;
    }
    if (executed < p.snapshotAt + p.period) return;  // one period after the snapshot
    p.stage = IdleProbe::Stage::Watching;
    const bool idleLoop = executed == p.snapshotAt + p.period && pc == p.pc && stores == p.snapshotStores &&
                          peripheralAccesses == p.snapshotAccesses + 1 && p.repeats == p.snapshotRepeats + 1 &&
                          loopState() == p.registers;
    if (!idleLoop) {
        ++p.failures;
        p.repeats = 0;
        return;
    }
    p.failures = 0;
    // Whole periods that end at least one period before the chunk ends (the next clock event
    // or the run's target), so the reads they stand for all come before that event.
    if (budgetEnd < executed + 2 * p.period) return;
    const std::uint64_t periods = (budgetEnd - executed) / p.period - 1;
    const std::uint64_t instructions = periods * p.period;
    executed += instructions;
    skipped += instructions;
    p.at += instructions;
}

}  // namespace sim
