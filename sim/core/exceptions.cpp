// ARMv7-M exception entry, return, priorities and reset. Unicorn 2.0.1 takes no exception itself
// on an M-profile core: the core stacks the frame, switches mode and stack and loads the vector
// here, and unstacks when Unicorn reports a branch to an EXC_RETURN value (interrupt 8). Which
// exception runs is decided by the system control space's pending, active and priority state and
// the mask registers, as the architecture's execution priority does.
//
// Unicorn behaviour this relies on (measured on 2.0.1): writing CONTROL in Thread mode swaps
// the banked stack pointers when SPSEL changes; writing MSP or PSP writes that bank whatever the
// mode, and keeps SP bits 1:0 as written; writing XPSR sets IPSR (and so the mode) without
// touching the stack pointers; CONTROL.FPCA is set by the first FP instruction and may be
// written. MSR to PRIMASK, BASEPRI and FAULTMASK and CPS are ignored in unprivileged Thread mode
// as on the chip, but BASEPRI keeps all eight bits written (the chip implements three), so the
// core only ever uses its top three. The IT state of an exception inside an IT block is the one
// the core followed (it_blocks.cpp); the return writes it back with the rest of the xPSR.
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
#include "sim/core/core_state.h"

namespace sim {

namespace {

constexpr std::uint32_t kControlNpriv = 1u << 0;  // Thread mode unprivileged
constexpr std::uint32_t kControlSpsel = 1u << 1;  // Thread mode uses PSP
constexpr std::uint32_t kControlFpca = 1u << 2;   // FP context active
constexpr std::uint32_t kXpsrAligned = 1u << 9;   // stacked xPSR: a padding word was inserted
constexpr std::uint32_t kXpsrFlags = 0xF80F0000;  // N Z C V Q and GE
constexpr std::uint32_t kXpsrIt = 0x0600FC00;     // IT state, bits 26:25 and 15:10
constexpr std::size_t kBasicFrameWords = 8;       // r0-r3, r12, lr, pc, xPSR
constexpr std::size_t kFpFrameWords = 18;         // S0-S15, FPSCR, reserved
constexpr std::size_t kExtendedFrameWords = kBasicFrameWords + kFpFrameWords;
constexpr std::uint32_t kFrameAlignment = 8;
constexpr std::uint32_t kResetLr = 0xFFFFFFFF;

// EXC_RETURN values and their bits.
constexpr std::uint32_t kExcReturnHandler = 0xFFFFFFF1;
constexpr std::uint32_t kExcReturnThreadMsp = 0xFFFFFFF9;
constexpr std::uint32_t kExcReturnThreadPsp = 0xFFFFFFFD;
constexpr std::uint32_t kExcReturnBasicFrame = 1u << 4;
constexpr std::uint32_t kExcReturnThread = 1u << 3;
constexpr std::uint32_t kExcReturnPsp = 1u << 2;
constexpr std::uint32_t kExcReturnFixed = 0xFFFFFFE0;

constexpr int kFpRegisters = 16;  // S0-S15

// The FP part of an extended frame, in its order.
constexpr std::array<int, kFpRegisters + 1> kFpFrameRegisters{
    UC_ARM_REG_S0,  UC_ARM_REG_S1,  UC_ARM_REG_S2,  UC_ARM_REG_S3,  UC_ARM_REG_S4,   UC_ARM_REG_S5,
    UC_ARM_REG_S6,  UC_ARM_REG_S7,  UC_ARM_REG_S8,  UC_ARM_REG_S9,  UC_ARM_REG_S10,  UC_ARM_REG_S11,
    UC_ARM_REG_S12, UC_ARM_REG_S13, UC_ARM_REG_S14, UC_ARM_REG_S15, UC_ARM_REG_FPSCR};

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

int Emulator::Impl::executionPriority() const {
    int priority = scs.activeGroupPriority();
    const auto [basepriValue, primask, faultmask] =
        read(std::array<int, 3>{UC_ARM_REG_BASEPRI, UC_ARM_REG_PRIMASK, UC_ARM_REG_FAULTMASK});
    const std::uint32_t basepri = basepriValue & PRI_IMPLEMENTED;
    if (basepri != 0) priority = std::min(priority, scs.groupPriority(static_cast<int>(basepri)));
    if (primask & 1) priority = std::min(priority, 0);
    if (faultmask & 1) priority = std::min(priority, SystemControlSpace::kHardFaultPriority);
    return priority;
}

bool Emulator::Impl::pendingCanPreempt() const {
    const unsigned exception = scs.pendingException();
    return exception != 0 && scs.groupPriority(scs.priority(exception)) < executionPriority();
}

// The handler address from the vector table, if the table's word lies in memory.
std::optional<std::uint32_t> Emulator::Impl::vectorAt(std::uint32_t address) const {
    std::uint32_t vector = 0;
    if (address - kFlashBase <= kFlashSize - 4)
        std::memcpy(&vector, flash + (address - kFlashBase), 4);
    else if (inSram(address, 4))
        std::memcpy(&vector, sram + (address - kSramBase), 4);
    else
        return std::nullopt;
    return vector;
}

void Emulator::Impl::branchToHandler(unsigned exception, std::uint32_t returnAddress) {
    const std::uint32_t slot = scs.vtor() + 4 * exception;
    const std::optional<std::uint32_t> vector = vectorAt(slot);
    if (!vector) {
        // A bus fault on the vector read is a HardFault of its own, taken on the same frame.
        const FaultCause cause{
            hexText("bus fault reading the vector table at 0x%08X", slot), 0, {}, {}, {}, HFSR_VECTTBL};
        scs.recordFault({.hfsr = HFSR_VECTTBL});
        if (exception == EXC_HARDFAULT || exception == EXC_NMI) {
            lockUp(cause, returnAddress);
            return;
        }
        faults.push_back({board.clock.now(), returnAddress, cause.text, EXC_HARDFAULT});
        scs.setActive(exception, false);
        scs.setActive(EXC_HARDFAULT, true);
        write(UC_ARM_REG_XPSR, (read(UC_ARM_REG_XPSR) & ~kIpsrMask) | EXC_HARDFAULT);
        branchToHandler(EXC_HARDFAULT, returnAddress);
        return;
    }
    write(UC_ARM_REG_PC, *vector & ~1u);
    if (!(*vector & 1u)) {  // a handler address without the Thumb bit faults on its first instruction
        thumb = false;
        takeFault({hexText("vector without the Thumb bit: 0x%08X", *vector), CFSR_INVSTATE, {}}, *vector & ~1u);
    }
}

// Unicorn serves MSP, PSP, the mask registers and CONTROL writes only to privileged code (reads
// give 0, writes are ignored, measured on 2.0.1), so the core drops CONTROL.nPRIV in Thread mode
// before touching them, passing through Handler mode where CONTROL may be written.
void Emulator::Impl::makePrivileged() { makePrivileged(read(UC_ARM_REG_XPSR), read(UC_ARM_REG_CONTROL)); }

bool Emulator::Impl::makePrivileged(std::uint32_t xpsr, std::uint32_t control) {
    if ((xpsr & kIpsrMask) != 0 || !(control & kControlNpriv)) return false;
    write(std::array<int, 3>{UC_ARM_REG_XPSR, UC_ARM_REG_CONTROL, UC_ARM_REG_XPSR},
          {xpsr | EXC_HARDFAULT, control & ~kControlNpriv, xpsr});
    return true;
}

void Emulator::Impl::enterException(unsigned exception, std::uint32_t returnAddress) {
    // The stack pointers read 0 to unprivileged code: read again once it is privileged.
    auto [control, xpsr, r0, r1, r2, r3, r12, lr, msp, psp] =
        read(std::array<int, 10>{UC_ARM_REG_CONTROL, UC_ARM_REG_XPSR, UC_ARM_REG_R0, UC_ARM_REG_R1, UC_ARM_REG_R2,
                                 UC_ARM_REG_R3, UC_ARM_REG_R12, UC_ARM_REG_LR, UC_ARM_REG_MSP, UC_ARM_REG_PSP});
    if (makePrivileged(xpsr, control)) {
        const auto stacks = read(std::array<int, 2>{UC_ARM_REG_MSP, UC_ARM_REG_PSP});
        msp = stacks[0];
        psp = stacks[1];
    }
    const bool handlerMode = (xpsr & kIpsrMask) != 0;
    const bool onPsp = !handlerMode && (control & kControlSpsel);
    const std::uint32_t fpccr = scs.fpccr();
    const bool fpFrame = (control & kControlFpca) && (fpccr & FPCCR_ASPEN);
    const bool lazyFp = fpFrame && (fpccr & FPCCR_LSPEN);

    std::array<std::uint32_t, kExtendedFrameWords> frame{r0, r1, r2, r3, r12, lr};
    const std::size_t words = fpFrame ? kExtendedFrameWords : kBasicFrameWords;
    const std::uint32_t sp = onPsp ? psp : msp;
    std::uint32_t framePtr = sp - static_cast<std::uint32_t>(words * 4);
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
    frame[6] = returnAddress;
    frame[7] = (xpsr & ~(kXpsrAligned | kXpsrThumb | kXpsrIt)) | itBitsAt(returnAddress) | (thumb ? kXpsrThumb : 0) |
               (padded ? kXpsrAligned : 0);
    thumb = true;
    leaveIt();
    if (fpFrame && !lazyFp) {
        const auto fp = read(kFpFrameRegisters);
        std::copy(fp.begin(), fp.end(), frame.begin() + kBasicFrameWords);
    }
    // Straight into the host memory behind SRAM: uc_mem_write on a page mapped without write
    // permission leaves it read-only for the processor's own stores afterwards (Unicorn 2.0.1).
    // A lazily preserved FP area is reserved but keeps what it held.
    std::memcpy(sram + (framePtr - kSramBase), frame.data(), (lazyFp ? kBasicFrameWords : words) * 4);
    noteStackWrite(framePtr);
    if (lazyFp) {
        const int priority = executionPriority();
        const auto ready = [&](unsigned handler) {
            return scs.handlerEnabled(handler) && scs.groupPriority(scs.priority(handler)) < priority;
        };
        std::uint32_t state = FPCCR_LSPACT;
        if (!handlerMode) state |= FPCCR_THREAD;
        if (!handlerMode && (control & kControlNpriv)) state |= FPCCR_USER;
        if (priority > SystemControlSpace::kHardFaultPriority) state |= FPCCR_HFRDY;
        if (ready(EXC_MEMMANAGE)) state |= FPCCR_MMRDY;
        if (ready(EXC_BUSFAULT)) state |= FPCCR_BFRDY;
        if (ready(EXC_DEBUGMON)) state |= FPCCR_MONRDY;
        scs.setFpccr((fpccr & ~FPCCR_LAZY_STATE_MASK) | state);
        scs.setFpcar(framePtr + kBasicFrameWords * 4);
    }

    // Handler mode always runs on the main stack without an FP context.
    // nPRIV stays as it was; Handler mode is privileged whatever it says.
    const std::uint32_t handlerXpsr = (xpsr & kXpsrFlags) | kXpsrThumb | exception;
    if (onPsp)
        write(std::array<int, 3>{UC_ARM_REG_PSP, UC_ARM_REG_CONTROL, UC_ARM_REG_XPSR},
              {framePtr, control & ~(kControlSpsel | kControlFpca | kControlNpriv), handlerXpsr});
    else
        write(std::array<int, 3>{UC_ARM_REG_CONTROL, UC_ARM_REG_MSP, UC_ARM_REG_XPSR},
              {control & ~(kControlFpca | kControlNpriv), framePtr, handlerXpsr});
    clearExclusiveMonitor();  // with the IT state cleared: its CLREX is unconditional
    if (control & kControlNpriv) write(UC_ARM_REG_CONTROL, read(UC_ARM_REG_CONTROL) | kControlNpriv);
    std::uint32_t excReturn = handlerMode ? kExcReturnHandler : onPsp ? kExcReturnThreadPsp : kExcReturnThreadMsp;
    if (fpFrame) excReturn &= ~kExcReturnBasicFrame;
    write(UC_ARM_REG_LR, excReturn);
    scs.setActive(exception, true);
    ++exceptionsTaken;
    branchToHandler(exception, returnAddress);
}

void Emulator::Impl::returnFromException(std::uint32_t excReturn) {
    clearExclusiveMonitor();
    const std::uint32_t xpsr = read(UC_ARM_REG_XPSR);
    const unsigned returning = xpsr & kIpsrMask;
    if (returning == 0) {
        // In Thread mode the value is an ordinary branch target in the execute-never region.
        takeFault({hexText("branch to 0x%08X (execute-never) in Thread mode", excReturn & ~1u), CFSR_IACCVIOL, {}},
                  excReturn & ~1u);
        return;
    }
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
    if (returning != EXC_NMI) write(UC_ARM_REG_FAULTMASK, 0);

    // Tail-chaining: an exception that may preempt the context being returned to is entered on
    // the frame already stacked, with the same EXC_RETURN.
    if (pendingCanPreempt()) {
        const unsigned next = scs.pendingException();
        scs.clearPending(next);
        write(UC_ARM_REG_XPSR, (xpsr & ~kIpsrMask) | next);
        write(UC_ARM_REG_CONTROL, read(UC_ARM_REG_CONTROL) & ~kControlFpca);
        write(UC_ARM_REG_LR, excReturn);
        scs.setActive(next, true);
        ++exceptionsTaken;
        branchToHandler(next, excReturn & ~1u);
        return;
    }

    const bool usePsp = excReturn & kExcReturnPsp;
    const bool fpFrame = !(excReturn & kExcReturnBasicFrame);
    const std::size_t words = fpFrame ? kExtendedFrameWords : kBasicFrameWords;
    auto [msp, psp, controlBefore] = read(std::array<int, 3>{UC_ARM_REG_MSP, UC_ARM_REG_PSP, UC_ARM_REG_CONTROL});
    const std::uint32_t framePtr = usePsp ? psp : msp;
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

    if (fpFrame) {
        if (scs.fpccr() & FPCCR_LSPACT) {
            // Never preserved: the registers still hold the interrupted context's values.
            scs.setFpccr(scs.fpccr() & ~FPCCR_LSPACT);
        } else {
            std::array<std::uint32_t, kFpFrameRegisters.size()> fp{};
            std::copy_n(frame.begin() + kBasicFrameWords, fp.size(), fp.begin());
            write(kFpFrameRegisters, fp);
        }
    }
    const bool padded = (stackedXpsr & kXpsrAligned) && (scs.ccr() & CCR_STKALIGN);
    const std::uint32_t newSp = framePtr + static_cast<std::uint32_t>(words * 4) + (padded ? 4 : 0);
    (usePsp ? psp : msp) = newSp;

    // The stack pointers first, while Handler mode makes them writable; then the mode, with its
    // IT bits (the block goes on where the exception came), and CONTROL in Thread mode, where
    // SPSEL selects the bank.
    const std::uint32_t control = controlBefore & ~(kControlSpsel | kControlFpca);
    itFromStackedXpsr(stackedXpsr, frame[6] & ~1u);
    write(std::array<int, 12>{UC_ARM_REG_R0, UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3, UC_ARM_REG_R12, UC_ARM_REG_LR,
                              UC_ARM_REG_CONTROL, UC_ARM_REG_MSP, UC_ARM_REG_PSP, UC_ARM_REG_XPSR, UC_ARM_REG_CONTROL,
                              UC_ARM_REG_PC},
          {frame[0], frame[1], frame[2], frame[3], frame[4], frame[5], control & ~kControlNpriv, msp, psp,
           (stackedXpsr & ~kXpsrAligned) | kXpsrThumb,
           control | (usePsp ? kControlSpsel : 0) | (fpFrame ? kControlFpca : 0), frame[6] & ~1u});
    if (!(stackedXpsr & kXpsrThumb)) {  // the first instruction after the return faults
        thumb = false;
        takeFault(
            {hexText("return to 0x%08X with the Thumb bit clear in the stacked xPSR", frame[6]), CFSR_INVSTATE, {}},
            frame[6] & ~1u);
    }
}

void Emulator::Impl::takePendingException() {
    watchPrimask = false;
    if (lockup) return;
    const unsigned exception = scs.pendingException();
    if (exception == 0) return;
    const int priority = scs.groupPriority(scs.priority(exception));
    if (priority < executionPriority()) {
        scs.clearPending(exception);
        enterException(exception, read(UC_ARM_REG_PC));
    } else if (priority < scs.activeGroupPriority()) {
        watchPrimask = true;  // only PRIMASK, FAULTMASK or BASEPRI holds it back
    }
}

void Emulator::Impl::resetCore() {
    makePrivileged();
    write(UC_ARM_REG_XPSR, kXpsrThumb);
    write(UC_ARM_REG_CONTROL, 0);
    write(UC_ARM_REG_PRIMASK, 0);
    write(UC_ARM_REG_FAULTMASK, 0);
    write(UC_ARM_REG_BASEPRI, 0);
    // The processor takes the main stack pointer (bits 1:0 cleared) and the reset address from
    // the vector table at address 0.
    const std::uint32_t sp = vectorAt(kFlashBase).value_or(0);
    const std::uint32_t resetVector = vectorAt(kFlashBase + 4).value_or(0);
    write(UC_ARM_REG_MSP, sp & ~3u);
    write(UC_ARM_REG_PSP, 0);
    write(UC_ARM_REG_LR, kResetLr);
    write(UC_ARM_REG_PC, resetVector & ~1u);
    thumb = true;
    if (!(resetVector & 1u)) {
        thumb = false;
        takeFault({hexText("reset vector without the Thumb bit: 0x%08X", resetVector), CFSR_INVSTATE, {}},
                  resetVector & ~1u);
    }
}

void Emulator::Impl::systemReset() {
    ++resets;
    resetRequested = false;
    restoreImageWords();
    scs.reset();
    fpuEnabled = scs.fpuEnabled();
    lockup.reset();
    pendingFault.reset();
    pendingInterrupt.reset();
    watchPrimask = false;
    lowWater.reset();
    exceptionsTaken = 0;
    leaveIt();
    itExit.reset();
    wakeAtReset();
    resetCore();
    clearExclusiveMonitor();
    stopSoon();
}

}  // namespace sim
