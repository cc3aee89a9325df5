// The run loop. A run is cut into chunks that end at the next clock event (or the run's target);
// between chunks the clock's events run and the core takes what they made pending. Inside a
// chunk the core executes decoded instructions one after the other, adding each one's cycles,
// until the chunk's cycles are used up or something asks it to stop after the instruction in
// progress (Core::stopSoon: a model call that pended an exception, an exception return, a write
// to a mask register, a debug event). Two loops do that: the plain one (plain_loop.cpp), and a checked one that
// also looks before each instruction for a breakpoint or a run's address and after it for a
// step's end and idle skipping's probe; a chunk uses the checked loop only while one of those
// needs it. With an observer set, each has an observed form that also ends the open block at every
// instruction that sends control elsewhere (trace.cpp): the plain loop pays nothing for it.
//
// An instruction that faults throws InstructionAbort from its handler before it has changed
// anything; the loop then takes the fault, with the instruction's address as the stacked PC.
#include <algorithm>
#include <cstdio>

#include "board/regs/scb.h"
#include "sim/board/board.h"
#include "sim/core/alu.h"
#include "sim/core/core.h"
#include "sim/time/cycle_model.h"

namespace sim {

namespace {

// ITAdvance: the state of the next instruction of the block, 0 after its last.
std::uint8_t advance(std::uint8_t state) {
    if ((state & 0x07) == 0) return 0;
    return static_cast<std::uint8_t>((state & 0xE0) | ((state << 1) & 0x1F));
}

}  // namespace

bool Core::checkedRun() const {
    return stopAddress || !breakpoints.empty() || stepping || idle.stage != IdleProbe::Stage::Watching;
}

void Core::stopSoon() {
    stopAsked = true;
    limit = cycles;
}

std::uint32_t Core::executeInIt(const Instruction& in) {
    itBefore = itstate;
    inItStep = true;
    const unsigned condition = itstate >> 4;
    itstate = advance(itstate);
    std::uint32_t next;
    if (alu::conditionHolds(condition, n(), z(), c, v)) {
        r[kPc] = pc + 4;  // for a handler that reads PC
        next = in.runInIt(*this, in);
    } else {
        next = pc + in.size;
        cycles = cycles - in.cycles + cycles::kConditionFailed;
    }
    inItStep = false;
    return next;
}

bool Core::stopBeforeInstruction(const Instruction& in) {
    if (stopAddress && pc == *stopAddress) return true;
    if ((in.flags & Instruction::kFlagBreakpoint) &&
        !(breakpointSkip && breakpointSkip->first == pc && breakpointSkip->second == executed)) {
        debugStop = Emulator::DebugStop{Emulator::DebugStop::Kind::Breakpoint, pc};
        return true;
    }
    return false;
}

template <bool Checked, bool Observed>
void Core::execute() {
    checked = Checked;
    if constexpr (Observed) resumeTrace();
    // The next instruction's address stays in a register from one handler to the next; pc is
    // the executing instruction's, for what the handlers call.
    std::uint32_t next = pc;
    try {
        while (cycles < limit) {
            pc = next;
            const Instruction& in = fetch(next);
            if constexpr (Checked) {
                if (stopBeforeInstruction(in)) {
                    stopSoon();
                    break;
                }
            }
            cycles += in.cycles;
            if (itstate == 0) [[likely]] {
                next = in.run(*this, in);
            } else {
                next = executeInIt(in);
            }
            ++executed;
            if constexpr (Observed) {
                const std::uint32_t after = in.address + in.size;
                if (next != after) [[unlikely]]
                    noteTransfer(after, next);
            }
            if constexpr (Checked) {
                pc = next;
                if (idle.stage != IdleProbe::Stage::Watching) probeIdle();
                if (executed >= stepLimit) {
                    stopSoon();
                    break;
                }
                if (!checkedRun()) break;  // the plain loop goes on from here
            }
        }
        pc = next;
        if constexpr (Observed) trace.resume = pc;
    } catch (const InstructionAbort&) {
        // The block ends before the faulting instruction, which did not execute.
        if constexpr (Observed) trace.resume = pc;
        finishAbort();
    } catch (...) {
        if constexpr (Observed) trace.resume = pc;
        abandonInstruction();
    }
    checked = false;
}

// The checked loop, and the observed forms of both; the plain loop without an observer is
// plain_loop.cpp's.
template void Core::execute<true, false>();
template void Core::execute<true, true>();
template void Core::execute<false, true>();

// A model's exception: the instruction did not happen; the run ends and rethrows it.
void Core::abandonInstruction() {
    if (inItStep) itstate = itBefore;
    inItStep = false;
    accessLag = 0;
    unprivilegedAccess = false;
    error = std::current_exception();
    stopSoon();
}

// The faulting instruction keeps the cycles it took up to the fault (its access may have reached
// a model at its cycle), and is not counted as executed.
void Core::finishAbort() {
    if (inItStep) itstate = itBefore;
    inItStep = false;
    accessLag = 0;
    unprivilegedAccess = false;
    const FaultCause cause = *pendingFault;
    pendingFault.reset();
    takeFault(cause, pc);
    stopSoon();
}

void Core::runChunk() {
    for (;;) {
        limit = stopAsked ? cycles : chunkEnd;
        if (checkedRun()) {
            observer ? execute<true, true>() : execute<true, false>();
        } else {
            observer ? execute<false, true>() : executePlain();
            // An access asked idle skipping's closer look: its snapshot comes right after that
            // instruction, then the checked loop goes on.
            if (idle.stage == IdleProbe::Stage::Snapshot) probeIdle();
        }
        if (stopAsked || cycles >= chunkEnd) return;
    }
}

Emulator::StopReason Core::run(Time target) {
    // Whatever the front ends did before counts as activity; after the run they look at a board
    // whose every edge is out.
    board.clock.touch();
    struct CatchUp {
        Clock& clock;
        ~CatchUp() { clock.catchUp(); }
    } catchUp{board.clock};
    // The target's cycle: the last edge at or before it, the first at or after it. They change
    // only with the cycles' rate.
    Cycles targetFloor = 0, targetEdge = 0;
    std::uint64_t rateSeen = ~board.clock.cycleRateChanges();
    for (;;) {
        if (error) {
            const std::exception_ptr e = error;
            error = nullptr;
            std::rethrow_exception(e);
        }
        if (resetRequested) {
            const std::uint64_t before = resets;
            resetRequests.emit();
            if (resets == before) systemReset();
        }
        if (lockup || exitStatus) {
            // The board's clock as of the instruction that locked the core up or exited (at the
            // run's target should it end past it), as after any other last instruction.
            if (const Time end = std::min(board.clock.timeOfCycle(now()), target); board.clock.now() < end)
                board.clock.advanceTo(end);
            return lockup ? Emulator::StopReason::LockedUp : Emulator::StopReason::Exited;
        }
        // Something else may have moved the clock on (a front end idling); count from the cycle
        // edge it has reached.
        if (const Cycles reached = board.clock.cycleFromNow(); reached > now()) base = reached - cycles;
        if (board.clock.cyclesStopped()) {
            // No cycle comes while the system clock stops: time runs on from event to event
            // until one starts it again.
            if (board.clock.now() >= target) return Emulator::StopReason::Target;
            sleepUntil(target);
            continue;
        }
        if (rateSeen != board.clock.cycleRateChanges()) {
            rateSeen = board.clock.cycleRateChanges();
            targetFloor = board.clock.cycleAt(target);
            targetEdge = board.clock.cycleFrom(target);
        }
        if (now() > targetFloor) {
            // The last instruction ends past the target: the board's clock stops at the target,
            // in the middle of it, and catches up with the core when the next run starts.
            if (board.clock.now() < target) board.clock.advanceTo(target);
            noteStepDone();
            if (debugStop) return Emulator::StopReason::Debug;
            if (stopRequested) {
                stopRequested = false;
                return Emulator::StopReason::Requested;
            }
            if (stopAddress && pc == *stopAddress) return Emulator::StopReason::Address;
            return Emulator::StopReason::Target;
        }
        syncClockForCore();
        // A debug halt comes before any exception the next instruction would see taken.
        noteStepDone();
        if (debugStop) return Emulator::StopReason::Debug;
        takePendingException();
        syncClockForCore();  // the entry's cycles
        if (!lockup && !debugStop && !thumb) {
            // The instruction about to run would execute in ARM state, which this processor has not.
            char text[96];
            std::snprintf(text, sizeof text, "instruction at 0x%08X in ARM state (the Thumb bit is clear)", pc);
            takeFault({text, CFSR_INVSTATE, {}}, pc);
        }
        if (lockup) return Emulator::StopReason::LockedUp;
        if (debugStop) return Emulator::StopReason::Debug;  // a fault caught on exception entry
        noteWakeEvents();
        if (stopRequested) {
            stopRequested = false;
            return Emulator::StopReason::Requested;
        }
        if (stopAddress && pc == *stopAddress) return Emulator::StopReason::Address;
        if (board.clock.now() >= target) return Emulator::StopReason::Target;
        if (sleep != Emulator::Sleep::Awake) {
            sleepUntil(target);
            continue;
        }
        // The chunk ends at the cycle edge of the target or of the next event, whichever comes
        // first; a change of the cycles' rate inside it ends it sooner (stopSoon).
        Cycles until = targetEdge;
        if (const auto next = board.clock.nextEventCycle(); next && *next < until) until = *next;
        // At least one instruction, whatever is due.
        chunkEnd = std::max<std::uint64_t>(until > base ? until - base : 0, cycles + 1);
        stepLimit = stepping ? executed + 1 : ~0ull;
        stopAsked = false;
        // A closer look at a loop never spans two chunks: the clock event or the core's work in
        // between may have changed what the loop reads from a page image, unseen by the probe.
        idle.stage = IdleProbe::Stage::Watching;
        updateStoreHooks();
        // Nor does a pass replay observes: a page image it read may have changed in between.
        replay = {};
        running = true;
        runChunk();
        running = false;
    }
}

}  // namespace sim
