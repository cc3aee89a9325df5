#pragma once
// The branch, hint and system handlers, for the factories in exec_control.cpp and for the run
// loop, which inlines the branches.
#include <cstdint>

#include "board/regs/scb.h"
#include "sim/core/alu.h"
#include "sim/core/core.h"
#include "sim/core/exec.h"
#include "sim/peripherals/scs/scs.h"
#include "sim/time/cycle_model.h"

namespace sim::exec {

// SYSm values of the special registers.
enum SpecialRegister : unsigned {
    kApsr = 0,
    kIapsr = 1,
    kEapsr = 2,
    kXpsr = 3,
    kIpsr = 5,
    kEpsr = 6,
    kIepsr = 7,
    kMsp = 8,
    kPsp = 9,
    kPrimask = 16,
    kBasepri = 17,
    kBasepriMax = 18,
    kFaultmask = 19,
    kControl = 20,
};
inline constexpr std::uint32_t kApsrFlagsMask = 0xF8000000;  // N Z C V Q
inline constexpr std::uint32_t kApsrGeMask = 0x000F0000;
inline constexpr unsigned kMaskFlags = 2, kMaskGe = 1;  // MSR's mask field

inline std::uint32_t branchHandler(Core&, const Instruction& in) { return in.imm; }

// A conditional branch's condition: fixed by the handler's form (the plain loop has one for each),
// or kAnyCondition, read from the instruction (the decoder's).
inline constexpr unsigned kAnyCondition = 16;
template <unsigned Cond>
bool conditionPasses(const Core& core, const Instruction& in) {
    return alu::conditionHolds(Cond == kAnyCondition ? in.cond : Cond, core.n(), core.z(), core.c, core.v);
}

template <unsigned Cond = kAnyCondition>
std::uint32_t branchConditionalHandler(Core& core, const Instruction& in) {
    if (conditionPasses<Cond>(core, in)) {
        core.cycles += cycles::kPipelineRefill;
        return in.imm;
    }
    return next(in);
}

// Pass replay looks at a loop's branch back only once in this many passes after it found one
// that does not repeat.
inline constexpr std::uint16_t kReplayCooldown = 0xFFFF;

inline std::uint32_t takeBackEdge(Core& core, const Instruction& in) {
    auto& cooldown = const_cast<Instruction&>(in).list;  // the decoded entry is the core's own
    if (cooldown != 0) {
        --cooldown;
    } else if (core.loopCounting) {
        core.noteBackEdge(in);
        if (core.replay.misses > 1) {
            cooldown = kReplayCooldown;
            core.replay = {};
        }
    }
    return in.imm;
}

inline std::uint32_t branchBackHandler(Core& core, const Instruction& in) { return takeBackEdge(core, in); }

// The plain loop's forms of the branches: they add the cycles the instruction takes to the
// loop's count (cycles) and give where it goes on (next), or give false, having changed
// nothing, where the handler must run: an exception return, a branch to ARM state, pass
// replay's look at a loop.
inline bool branchInLine(Core&, const Instruction& in, std::uint64_t& cycles, std::uint32_t& next) {
    cycles += in.cycles;
    next = in.imm;
    return true;
}

template <unsigned Cond>
bool branchConditionalInLine(Core& core, const Instruction& in, std::uint64_t& cycles, std::uint32_t& next) {
    const bool taken = conditionPasses<Cond>(core, in);
    cycles += in.cycles + (taken ? cycles::kPipelineRefill : 0);
    next = taken ? in.imm : exec::next(in);
    return true;
}

// A branch back that pass replay does not look at this time (takeBackEdge's waiting).
inline bool backEdgeInLine(Core& core, const Instruction& in) {
    auto& cooldown = const_cast<Instruction&>(in).list;
    if (cooldown == 0) [[unlikely]]
        return !core.loopCounting;
    --cooldown;
    return true;
}

inline bool branchBackInLine(Core& core, const Instruction& in, std::uint64_t& cycles, std::uint32_t& next) {
    if (!backEdgeInLine(core, in)) return false;
    return branchInLine(core, in, cycles, next);
}

// Taken, as a loop's branch back mostly is.
template <unsigned Cond>
bool branchConditionalBackInLine(Core& core, const Instruction& in, std::uint64_t& cycles, std::uint32_t& next) {
    if (conditionPasses<Cond>(core, in)) [[likely]] {
        if (!backEdgeInLine(core, in)) return false;
        cycles += in.cycles + cycles::kPipelineRefill;
        next = in.imm;
    } else {
        cycles += in.cycles;
        next = exec::next(in);
    }
    return true;
}

template <unsigned Cond = kAnyCondition>
std::uint32_t branchConditionalBackHandler(Core& core, const Instruction& in) {
    if (conditionPasses<Cond>(core, in)) {
        core.cycles += cycles::kPipelineRefill;
        return takeBackEdge(core, in);
    }
    return next(in);
}

inline std::uint32_t branchLinkHandler(Core& core, const Instruction& in) {
    core.r[kLr] = (in.address + 4) | 1u;
    return in.imm;
}

inline std::uint32_t branchExchangeHandler(Core& core, const Instruction& in) {
    core.branchExchange(core.r[in.rm]);
    return core.pc;
}

inline std::uint32_t branchLinkExchangeHandler(Core& core, const Instruction& in) {
    const std::uint32_t target = core.r[in.rm];
    core.r[kLr] = (in.address + 2) | 1u;
    core.branchExchange(target);
    return core.pc;
}

inline bool branchLinkInLine(Core& core, const Instruction& in, std::uint64_t& cycles, std::uint32_t& next) {
    branchLinkHandler(core, in);
    return branchInLine(core, in, cycles, next);
}

inline bool branchExchangeInLine(Core& core, const Instruction& in, std::uint64_t& cycles, std::uint32_t& next) {
    const std::uint32_t target = core.r[in.rm];
    if (!core.plainBranchTarget(target)) return false;
    cycles += in.cycles;
    next = target & ~1u;
    return true;
}

inline bool branchLinkExchangeInLine(Core& core, const Instruction& in, std::uint64_t& cycles, std::uint32_t& next) {
    const std::uint32_t target = core.r[in.rm];
    if (!core.plainBranchTarget(target)) return false;
    core.r[kLr] = (in.address + 2) | 1u;
    cycles += in.cycles;
    next = target & ~1u;
    return true;
}

template <bool NonZero>
bool compareBranchInLine(Core& core, const Instruction& in, std::uint64_t& cycles, std::uint32_t& next) {
    const bool taken = (core.r[in.rn] != 0) == NonZero;
    cycles += in.cycles + (taken ? cycles::kPipelineRefill : 0);
    next = taken ? in.imm : exec::next(in);
    return true;
}

template <bool NonZero>
std::uint32_t compareBranchHandler(Core& core, const Instruction& in) {
    if ((core.r[in.rn] != 0) == NonZero) {
        core.cycles += cycles::kPipelineRefill;
        return in.imm;
    }
    return next(in);
}

inline std::uint32_t ifThenHandler(Core& core, const Instruction& in) {
    core.itstate = static_cast<std::uint8_t>(in.imm);
    return next(in);
}

template <Hint H>
std::uint32_t hintHandler(Core& core, const Instruction& in) {
    if constexpr (H == Hint::Wfi) core.waitForInterrupt();
    if constexpr (H == Hint::Wfe) core.waitForEvent();
    if constexpr (H == Hint::Sev) core.eventRegister = true;
    return next(in);
}

inline std::uint32_t moveFromSpecialHandler(Core& core, const Instruction& in) {
    const unsigned sysm = in.imm;
    std::uint32_t value = 0;
    if (sysm <= kIepsr) {
        // The xPSR views: the execution state bits (IT, T) always read 0 here.
        if (sysm & 1) value |= core.ipsr;
        if (!(sysm & 4)) value |= core.apsr();
    } else if (core.privileged()) {
        switch (sysm) {
        case kMsp: value = core.msp(); break;
        case kPsp: value = core.psp(); break;
        case kPrimask: value = core.primask; break;
        case kBasepri:
        case kBasepriMax: value = core.basepri; break;
        case kFaultmask: value = core.faultmask; break;
        default: value = core.control; break;
        }
    } else if (sysm == kControl) {
        value = core.control;
    }
    core.r[in.rd] = value;
    return next(in);
}

inline std::uint32_t moveToSpecialHandler(Core& core, const Instruction& in) {
    const unsigned sysm = in.imm;
    const std::uint32_t value = core.r[in.rn];
    if (sysm <= kXpsr) {
        if (!(sysm & 4)) {
            if (in.amount & kMaskFlags) core.setApsrFlags(value & kApsrFlagsMask);
            if (in.amount & kMaskGe) core.setApsrGe(value & kApsrGeMask);
        }
        return next(in);
    }
    if (!core.privileged()) return next(in);
    switch (sysm) {
    case kMsp: core.setMsp(value); return next(in);
    case kPsp: core.setPsp(value); return next(in);
    case kPrimask: core.primask = value & 1; break;
    case kBasepri: core.basepri = static_cast<std::uint8_t>(value & PRI_IMPLEMENTED); break;
    case kBasepriMax: {
        const auto raised = static_cast<std::uint8_t>(value & PRI_IMPLEMENTED);
        if (raised != 0 && (core.basepri == 0 || raised < core.basepri)) core.basepri = raised;
        break;
    }
    case kFaultmask:
        // FAULTMASK cannot be set at priority -1 or above (in HardFault or NMI).
        if (!(value & 1) || core.executionPriority() > SystemControlSpace::kHardFaultPriority)
            core.faultmask = value & 1;
        break;
    case kControl: {
        std::uint32_t control =
            (core.control & ~(kControlNpriv | kControlFpca)) | (value & (kControlNpriv | kControlFpca));
        if (!core.handlerMode()) control = (control & ~kControlSpsel) | (value & kControlSpsel);
        core.setModeAndControl(core.ipsr, control);
        core.updateFpGate();
        return next(in);
    }
    default: return next(in);
    }
    core.stopSoon();  // the execution priority may have changed: a pending exception may preempt now
    return next(in);
}

inline std::uint32_t changeProcessorStateHandler(Core& core, const Instruction& in) {
    if (!core.privileged()) return next(in);
    const bool disable = in.flags & Instruction::kFlagAdd;
    if (in.imm & 1) core.primask = disable;
    if ((in.imm & 2) && (!disable || core.executionPriority() > SystemControlSpace::kHardFaultPriority))
        core.faultmask = disable;
    core.stopSoon();
    return next(in);
}

inline std::uint32_t barrierHandler(Core&, const Instruction& in) { return next(in); }

inline std::uint32_t supervisorCallHandler(Core& core, const Instruction& in) {
    core.pc = next(in);  // the return address
    core.supervisorCall();
    return core.pc;
}

inline std::uint32_t breakpointHandler(Core& core, const Instruction&) {
    core.breakpointInstruction();
    return core.pc;
}
inline std::uint32_t undefinedHandler(Core& core, const Instruction&) { core.undefined(); }
inline std::uint32_t withPcHandler(Core& core, const Instruction& in) {
    core.r[kPc] = in.address + 4;
    return in.runInIt(core, in);
}
inline std::uint32_t noCoprocessorHandler(Core& core, const Instruction& in) { core.noCoprocessor(in.imm); }

}  // namespace sim::exec
