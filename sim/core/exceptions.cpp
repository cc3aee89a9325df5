// ARMv7-M exception entry, return, priorities and reset. Entry stacks the frame (r0-r3, r12, LR,
// the return address and the xPSR with its IT bits, and the FP part when an FP context is
// active), switches to Handler mode on the main stack and loads the vector; a branch to an
// EXC_RETURN value in Handler mode unstacks, or tail-chains into a pending exception that may
// preempt the context being returned to. Which exception runs is decided by the system control
// space's pending, active and priority state and the mask registers, as the architecture's
// execution priority does.
//
// Floating-point frames: with FPCCR.ASPEN set and CONTROL.FPCA showing an FP context, entry
// reserves the extended frame (S0-S15, FPSCR and a reserved word after the basic frame). With
// FPCCR.LSPEN as well (both set at reset) the FP registers are not written yet: FPCAR points at
// the reserved area and FPCCR.LSPACT is set until the handler's first FP instruction stores them
// (faults.cpp); a return while LSPACT is still set leaves S0-S15 and FPSCR as they are.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "board/regs/scb.h"
#include "sim/board/board.h"
#include "sim/core/core.h"
#include "sim/time/cycle_model.h"

namespace sim {

namespace {

constexpr std::uint32_t kXpsrAligned = 1u << 9;  // stacked xPSR: a padding word was inserted
constexpr std::size_t kBasicFrameWords = 8;      // r0-r3, r12, lr, pc, xPSR
constexpr std::size_t kFpFrameWords = 18;        // S0-S15, FPSCR, reserved
constexpr std::size_t kExtendedFrameWords = kBasicFrameWords + kFpFrameWords;
constexpr unsigned kFpStackedRegisters = 16;  // S0-S15
constexpr std::uint32_t kFrameAlignment = 8;
constexpr std::uint32_t kResetLr = 0xFFFFFFFF;
constexpr std::uint32_t kDemcrMonEn = 1u << 16;  // DEMCR: the debug monitor enabled

// EXC_RETURN values and their bits.
constexpr std::uint32_t kExcReturnHandler = 0xFFFFFFF1;
constexpr std::uint32_t kExcReturnThreadMsp = 0xFFFFFFF9;
constexpr std::uint32_t kExcReturnThreadPsp = 0xFFFFFFFD;
constexpr std::uint32_t kExcReturnBasicFrame = 1u << 4;
constexpr std::uint32_t kExcReturnThread = 1u << 3;
constexpr std::uint32_t kExcReturnPsp = 1u << 2;
constexpr std::uint32_t kExcReturnFixed = 0xFFFFFFE0;

std::string hexText(const char* format, std::uint32_t value) {
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

bool validExcReturn(std::uint32_t value) {
    if ((value & kExcReturnFixed) != kExcReturnFixed) return false;
    const std::uint32_t low = value | kExcReturnBasicFrame;
    return low == kExcReturnHandler || low == kExcReturnThreadMsp || low == kExcReturnThreadPsp;
}

}  // namespace

bool Core::pendingCanPreempt() const {
    const unsigned exception = scs.pendingException();
    return exception != 0 && scs.groupPriority(scs.priority(exception)) < executionPriority();
}

void Core::branchToHandler(unsigned exception, std::uint32_t returnAddress) {
    const std::uint32_t slot = scs.vtor() + 4 * exception;
    const std::optional<std::uint32_t> vector = vectorAt(slot);
    if (!vector) {
        // A bus fault on the vector read is a HardFault of its own, taken on the same frame.
        const FaultCause cause{hexText("bus fault reading the vector table at 0x%08X", slot), 0, {}, {}, HFSR_VECTTBL};
        scs.recordFault({.hfsr = HFSR_VECTTBL});
        if (exception == EXC_HARDFAULT || exception == EXC_NMI) {
            lockUp(cause, returnAddress);
            return;
        }
        faults.push_back({board.clock.now(), returnAddress, cause.text, EXC_HARDFAULT});
        scs.setActive(exception, false);
        scs.setActive(EXC_HARDFAULT, true);
        ipsr = EXC_HARDFAULT;
        branchToHandler(EXC_HARDFAULT, returnAddress);
        return;
    }
    pc = *vector & ~1u;
    if (!(*vector & 1u)) {  // a handler address without the Thumb bit faults on its first instruction
        thumb = false;
        takeFault({hexText("vector without the Thumb bit: 0x%08X", *vector), CFSR_INVSTATE, {}}, *vector & ~1u);
    }
}

void Core::enterException(unsigned exception, std::uint32_t returnAddress) {
    const std::uint64_t cyclesBefore = cycles;
    const bool fromHandler = handlerMode();
    const bool fromPsp = onPsp();
    const std::uint32_t fpccr = scs.fpccr();
    const bool fpFrame = (control & kControlFpca) && (fpccr & FPCCR_ASPEN);
    const bool lazyFp = fpFrame && (fpccr & FPCCR_LSPEN);

    const std::size_t words = fpFrame ? kExtendedFrameWords : kBasicFrameWords;
    std::uint32_t framePtr = r[kSp] - static_cast<std::uint32_t>(words * 4);
    bool padded = false;
    if (scs.ccr() & CCR_STKALIGN) {
        padded = (framePtr % kFrameAlignment) != 0;
        framePtr &= ~(kFrameAlignment - 1);
    } else {
        framePtr &= ~3u;
    }
    if (!inSram(framePtr, static_cast<std::uint32_t>(words * 4))) {
        scs.recordFault({.cfsr = CFSR_STKERR});
        lockUp({hexText("stacking error: exception frame at 0x%08X lies outside SRAM", framePtr), CFSR_STKERR, {}},
               returnAddress);
        return;
    }
    std::array<std::uint32_t, kExtendedFrameWords> frame{r[0], r[1], r[2], r[3], r[12], r[kLr], returnAddress};
    frame[7] = apsr() | itBits(itstate) | (thumb ? kXpsrThumb : 0) | ipsr | (padded ? kXpsrAligned : 0);
    if (fpFrame && !lazyFp) {
        std::copy_n(s.begin(), kFpStackedRegisters, frame.begin() + kBasicFrameWords);
        frame[kBasicFrameWords + kFpStackedRegisters] = fpscr;
        cycles += cycles::kFpFrame;
    }
    // A lazily preserved FP area is reserved but keeps what it held.
    std::memcpy(sram + (framePtr - kSramBase), frame.data(), (lazyFp ? kBasicFrameWords : words) * 4);
    noteStackWrite(framePtr);
    if (lazyFp) {
        const int priority = executionPriority();
        const auto ready = [&](unsigned handler) {
            return scs.handlerEnabled(handler) && scs.groupPriority(scs.priority(handler)) < priority;
        };
        std::uint32_t state = FPCCR_LSPACT;
        if (!fromHandler) state |= FPCCR_THREAD;
        if (!fromHandler && (control & kControlNpriv)) state |= FPCCR_USER;
        if (priority > SystemControlSpace::kHardFaultPriority) state |= FPCCR_HFRDY;
        if (ready(EXC_MEMMANAGE)) state |= FPCCR_MMRDY;
        if (ready(EXC_BUSFAULT)) state |= FPCCR_BFRDY;
        // The debug monitor can be pended only while DEMCR enables it.
        const bool monitorOn = scs.peek(DEMCR - SCS_BASE).value_or(0) & kDemcrMonEn;
        if (monitorOn && ready(EXC_DEBUGMON)) state |= FPCCR_MONRDY;
        scs.setFpccr((fpccr & ~FPCCR_LAZY_STATE_MASK) | state);
        scs.setFpcar(framePtr + kBasicFrameWords * 4);
    }

    // Handler mode runs on the main stack without an FP context; nPRIV stays as it was.
    r[kSp] = framePtr;
    setModeAndControl(exception, control & ~(kControlSpsel | kControlFpca));
    thumb = true;
    itstate = 0;
    std::uint32_t excReturn = fromHandler ? kExcReturnHandler : fromPsp ? kExcReturnThreadPsp : kExcReturnThreadMsp;
    if (fpFrame) excReturn &= ~kExcReturnBasicFrame;
    r[kLr] = excReturn;
    clearExclusiveMonitor();
    scs.setActive(exception, true);
    ++exceptionsTaken;
    cycles += cycles::kExceptionEntry;
    deferTrace({.kind = ExecutionEvent::Kind::Entry,
                .exception = static_cast<std::uint16_t>(exception),
                .sp = framePtr,
                .cycles = cycles - cyclesBefore});
    updateFpGate();
    stopSoon();
    branchToHandler(exception, returnAddress);
}

void Core::returnFromException(std::uint32_t excReturn) {
    clearExclusiveMonitor();
    const unsigned returning = ipsr;
    if (!validExcReturn(excReturn)) {
        takeFault({hexText("invalid EXC_RETURN value 0x%08X", excReturn), CFSR_INVPC, {}}, excReturn & ~1u);
        return;
    }
    const bool toThread = excReturn & kExcReturnThread;
    scs.setActive(returning, false);
    // Thread mode may be the target only with no other exception active (unless CCR allows it),
    // Handler mode only with one.
    if (toThread ? scs.activeCount() != 0 && !(scs.ccr() & CCR_NONBASETHRDENA) : scs.activeCount() == 0) {
        scs.setActive(returning, true);
        takeFault({hexText("EXC_RETURN 0x%08X does not match the active exceptions", excReturn), CFSR_INVPC, {}},
                  excReturn & ~1u);
        return;
    }
    if (returning != EXC_NMI) faultmask = false;

    // Tail-chaining: an exception that may preempt the context being returned to is entered on
    // the frame already stacked, with the same EXC_RETURN.
    if (pendingCanPreempt()) {
        const unsigned next = scs.pendingException();
        scs.clearPending(next);
        ipsr = next;
        control &= ~kControlFpca;
        r[kLr] = excReturn;
        scs.setActive(next, true);
        ++exceptionsTaken;
        cycles += cycles::kTailChain;
        deferTrace({.kind = ExecutionEvent::Kind::TailChain,
                    .exception = static_cast<std::uint16_t>(next),
                    .cycles = cycles::kTailChain});
        updateFpGate();
        branchToHandler(next, excReturn & ~1u);
        return;
    }

    const bool usePsp = excReturn & kExcReturnPsp;
    const bool fpFrame = !(excReturn & kExcReturnBasicFrame);
    const std::size_t words = fpFrame ? kExtendedFrameWords : kBasicFrameWords;
    std::uint32_t mainSp = msp(), processSp = psp();
    const std::uint32_t framePtr = usePsp ? processSp : mainSp;
    if (!inSram(framePtr, static_cast<std::uint32_t>(words * 4))) {
        scs.setActive(returning, true);
        takeFault(
            {hexText("unstacking error: exception frame at 0x%08X lies outside SRAM", framePtr), CFSR_UNSTKERR, {}},
            excReturn & ~1u);
        return;
    }
    std::array<std::uint32_t, kExtendedFrameWords> frame{};
    std::memcpy(frame.data(), sram + (framePtr - kSramBase), words * 4);
    const std::uint32_t stackedXpsr = frame[7];
    if (((stackedXpsr & kIpsrMask) == 0) != toThread) {
        scs.setActive(returning, true);
        takeFault({hexText("EXC_RETURN 0x%08X does not match the stacked exception number", excReturn), CFSR_INVPC, {}},
                  excReturn & ~1u);
        return;
    }

    cycles += cycles::kExceptionReturn;
    if (fpFrame) {
        if (scs.fpccr() & FPCCR_LSPACT) {
            // Never preserved: the registers still hold the interrupted context's values.
            scs.setFpccr(scs.fpccr() & ~FPCCR_LSPACT);
        } else {
            std::copy_n(frame.begin() + kBasicFrameWords, kFpStackedRegisters, s.begin());
            fpscr = frame[kBasicFrameWords + kFpStackedRegisters];
            cycles += cycles::kFpFrame;
        }
    }
    const bool padded = (stackedXpsr & kXpsrAligned) && (scs.ccr() & CCR_STKALIGN);
    const std::uint32_t newSp = framePtr + static_cast<std::uint32_t>(words * 4) + (padded ? 4 : 0);
    (usePsp ? processSp : mainSp) = newSp;

    r[0] = frame[0];
    r[1] = frame[1];
    r[2] = frame[2];
    r[3] = frame[3];
    r[12] = frame[4];
    r[kLr] = frame[5];
    pc = frame[6] & ~1u;
    ipsr = stackedXpsr & kIpsrMask;
    control = (control & ~(kControlSpsel | kControlFpca)) | (usePsp ? kControlSpsel : 0) | (fpFrame ? kControlFpca : 0);
    r[kSp] = onPsp() ? processSp : mainSp;
    otherSp = onPsp() ? mainSp : processSp;
    setApsrFlags(stackedXpsr);
    setApsrGe(stackedXpsr);
    itstate = itStateOf(stackedXpsr);
    // Without the Thumb bit the instruction returned to faults (run.cpp), with the frame's PC.
    thumb = stackedXpsr & kXpsrThumb;
    updateFpGate();
    deferTrace({.kind = ExecutionEvent::Kind::Return, .sp = framePtr});
}

void Core::branchExchange(std::uint32_t target) {
    if (exceptionReturn(target)) {
        returnFromException(target);
        eventRegister = true;
        stopSoon();
        return;
    }
    pc = target & ~1u;
    if (!(target & 1u)) {
        thumb = false;  // the fault comes before the next instruction
        stopSoon();
    }
}

void Core::takePendingException() {
    if (lockup) return;
    const unsigned exception = scs.pendingException();
    if (exception == 0) return;
    if (scs.groupPriority(scs.priority(exception)) < executionPriority()) {
        scs.clearPending(exception);
        enterException(exception, pc);
    }
}

void Core::resetCore() {
    ipsr = 0;
    control = 0;
    primask = faultmask = false;
    basepri = 0;
    setNZ(false, false);
    c = v = q = false;
    ge = 0;
    itstate = 0;
    fpscr = 0;
    // The processor takes the main stack pointer (bits 1:0 cleared) and the reset address from
    // the vector table at address 0.
    const std::uint32_t sp = vectorAt(kFlashBase).value_or(0);
    const std::uint32_t resetVector = vectorAt(kFlashBase + 4).value_or(0);
    r[kSp] = sp & ~3u;
    otherSp = 0;
    r[kLr] = kResetLr;
    pc = resetVector & ~1u;
    thumb = true;
    updateFpGate();
    if (!(resetVector & 1u)) {
        thumb = false;
        takeFault({hexText("reset vector without the Thumb bit: 0x%08X", resetVector), CFSR_INVSTATE, {}},
                  resetVector & ~1u);
    }
}

void Core::systemReset() {
    ++resets;
    resetRequested = false;
    scs.reset();
    fpuEnabled = scs.fpuEnabled();
    updateTraps();
    lockup.reset();
    pendingFault.reset();
    lowWater.reset();
    updateStoreHooks();
    exceptionsTaken = 0;
    wakeAtReset();
    clearExclusiveMonitor();
    deferTrace({.kind = ExecutionEvent::Kind::Reset});
    resetCore();
    stopSoon();
}

}  // namespace sim
