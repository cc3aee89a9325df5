// ARMv7-M exception entry and return. Unicorn 2.0.1 takes no exception itself on an M-profile
// core: the core stacks the frame, switches mode and stack and loads the vector here, and
// unstacks when Unicorn reports a branch to an EXC_RETURN value (interrupt 8).
//
// Unicorn behaviour this relies on (measured on 2.0.1): writing CONTROL in Thread mode swaps
// the banked stack pointers when SPSEL changes; writing MSP or PSP writes that bank whatever the
// mode; writing XPSR sets IPSR (and so the mode) without touching the stack pointers; CONTROL.FPCA
// is set by the first FP instruction and may be written. The IT state is not part of Unicorn's
// XPSR (reads show 0, writes leave it alone): Unicorn keeps it internally, and since a stop
// inside an IT block only takes effect at the block's last instruction, an exception is never
// entered with more of a block to run than Unicorn itself carries over; the check loop of the
// systick_frames test images sees blocks complete correctly around exceptions.
//
// Floating-point frames: with FPCCR.ASPEN set and CONTROL.FPCA showing an FP context, entry
// stacks the extended frame (S0-S15, FPSCR and a reserved word after the basic frame) at once
// rather than lazily; the handler sees the same memory layout and registers either way.
#include <array>
#include <cstdio>
#include <cstring>

#include "sim/board/board.h"
#include "board/regs/scb.h"
#include "sim/core/core_state.h"

namespace sim {

namespace {

constexpr std::uint32_t kControlSpsel = 1u << 1;  // Thread mode uses PSP
constexpr std::uint32_t kControlFpca = 1u << 2;   // FP context active
constexpr std::uint32_t kXpsrAligned = 1u << 9;   // stacked xPSR: a padding word was inserted
constexpr std::uint32_t kXpsrFlags = 0xF80F0000;  // N Z C V Q and GE
constexpr std::size_t kBasicFrameWords = 8;       // r0-r3, r12, lr, pc, xPSR
constexpr std::size_t kFpFrameWords = 18;         // S0-S15, FPSCR, reserved
constexpr std::size_t kExtendedFrameWords = kBasicFrameWords + kFpFrameWords;
constexpr std::uint32_t kFrameAlignment = 8;

// EXC_RETURN values and their bits.
constexpr std::uint32_t kExcReturnHandler = 0xFFFFFFF1;
constexpr std::uint32_t kExcReturnThreadMsp = 0xFFFFFFF9;
constexpr std::uint32_t kExcReturnThreadPsp = 0xFFFFFFFD;
constexpr std::uint32_t kExcReturnBasicFrame = 1u << 4;
constexpr std::uint32_t kExcReturnThread = 1u << 3;
constexpr std::uint32_t kExcReturnPsp = 1u << 2;
constexpr std::uint32_t kExcReturnFixed = 0xFFFFFFE0;

constexpr std::array kStackedRegisters{UC_ARM_REG_R0, UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3,
                                       UC_ARM_REG_R12, UC_ARM_REG_LR};
constexpr int kFpRegisters = 16;  // S0-S15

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

void Emulator::Impl::enterException(unsigned exception, std::uint32_t returnAddress) {
    const std::uint32_t control = read(UC_ARM_REG_CONTROL);
    const std::uint32_t xpsr = read(UC_ARM_REG_XPSR);
    const bool handlerMode = (xpsr & kIpsrMask) != 0;
    const bool onPsp = !handlerMode && (control & kControlSpsel);
    const bool fpFrame = (control & kControlFpca) && (scs.fpccr() & FPCCR_ASPEN);

    std::array<std::uint32_t, kExtendedFrameWords> frame{};
    const std::size_t words = fpFrame ? kExtendedFrameWords : kBasicFrameWords;
    const std::uint32_t sp = read(onPsp ? UC_ARM_REG_PSP : UC_ARM_REG_MSP);
    std::uint32_t framePtr = sp - static_cast<std::uint32_t>(words * 4);
    bool padded = false;
    if (scs.ccr() & CCR_STKALIGN) {
        padded = (framePtr % kFrameAlignment) != 0;
        framePtr &= ~(kFrameAlignment - 1);
    } else {
        framePtr &= ~3u;
    }
    if (!inSram(framePtr, static_cast<std::uint32_t>(words * 4))) {
        scs.recordFault(CFSR_STKERR);
        lockUp({hexText("stacking error: exception frame at 0x%08X lies outside SRAM", framePtr), CFSR_STKERR, {}},
               returnAddress);
        return;
    }
    for (std::size_t i = 0; i < kStackedRegisters.size(); ++i) frame[i] = read(kStackedRegisters[i]);
    frame[6] = returnAddress;
    frame[7] = (xpsr & ~kXpsrAligned) | kXpsrThumb | (padded ? kXpsrAligned : 0);
    if (fpFrame) {
        for (int s = 0; s < kFpRegisters; ++s) frame[kBasicFrameWords + s] = read(UC_ARM_REG_S0 + s);
        frame[kBasicFrameWords + kFpRegisters] = read(UC_ARM_REG_FPSCR);
    }
    // Straight into the host memory behind SRAM: uc_mem_write on a page mapped without write
    // permission leaves it read-only for the processor's own stores afterwards (Unicorn 2.0.1).
    std::memcpy(sram + (framePtr - kSramBase), frame.data(), words * 4);
    noteStackWrite(framePtr);

    // Handler mode always runs on the main stack without an FP context.
    if (onPsp) {
        write(UC_ARM_REG_PSP, framePtr);
        write(UC_ARM_REG_CONTROL, control & ~(kControlSpsel | kControlFpca));
    } else {
        write(UC_ARM_REG_CONTROL, control & ~kControlFpca);
        write(UC_ARM_REG_MSP, framePtr);
    }
    write(UC_ARM_REG_XPSR, (xpsr & kXpsrFlags) | kXpsrThumb | exception);
    std::uint32_t excReturn = handlerMode ? kExcReturnHandler : onPsp ? kExcReturnThreadPsp : kExcReturnThreadMsp;
    if (fpFrame) excReturn &= ~kExcReturnBasicFrame;
    write(UC_ARM_REG_LR, excReturn);
    ++exceptionsTaken;

    const std::uint32_t vectorAddress = scs.vtor() + 4 * exception;
    const std::uint32_t vector = static_cast<std::uint32_t>(fetchHalf(vectorAddress)) |
                                 static_cast<std::uint32_t>(fetchHalf(vectorAddress + 2)) << 16;
    write(UC_ARM_REG_PC, vector & ~1u);
    if (!(vector & 1u))  // a handler address without the Thumb bit faults on its first instruction
        takeFault({hexText("vector without the Thumb bit: 0x%08X", vector), CFSR_INVSTATE, {}}, vector & ~1u);
}

void Emulator::Impl::returnFromException(std::uint32_t excReturn) {
    const std::uint32_t xpsr = read(UC_ARM_REG_XPSR);
    if ((xpsr & kIpsrMask) == 0) {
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
    const bool usePsp = excReturn & kExcReturnPsp;
    const bool fpFrame = !(excReturn & kExcReturnBasicFrame);
    const std::size_t words = fpFrame ? kExtendedFrameWords : kBasicFrameWords;
    std::uint32_t msp = read(UC_ARM_REG_MSP);
    std::uint32_t psp = read(UC_ARM_REG_PSP);
    const std::uint32_t framePtr = usePsp ? psp : msp;
    if (!inSram(framePtr, static_cast<std::uint32_t>(words * 4))) {
        takeFault({hexText("unstacking error: exception frame at 0x%08X lies outside SRAM", framePtr),
                   CFSR_UNSTKERR, {}},
                  excReturn & ~1u);
        return;
    }
    std::array<std::uint32_t, kExtendedFrameWords> frame{};
    std::memcpy(frame.data(), sram + (framePtr - kSramBase), words * 4);
    const std::uint32_t stackedXpsr = frame[7];
    if (((stackedXpsr & kIpsrMask) == 0) != toThread) {
        takeFault({hexText("EXC_RETURN 0x%08X does not match the stacked exception number", excReturn), CFSR_INVPC,
                   {}},
                  excReturn & ~1u);
        return;
    }

    for (std::size_t i = 0; i < kStackedRegisters.size(); ++i) write(kStackedRegisters[i], frame[i]);
    if (fpFrame) {
        for (int s = 0; s < kFpRegisters; ++s) write(UC_ARM_REG_S0 + s, frame[kBasicFrameWords + s]);
        write(UC_ARM_REG_FPSCR, frame[kBasicFrameWords + kFpRegisters]);
    }
    const bool padded = (stackedXpsr & kXpsrAligned) && (scs.ccr() & CCR_STKALIGN);
    const std::uint32_t newSp = framePtr + static_cast<std::uint32_t>(words * 4) + (padded ? 4 : 0);
    (usePsp ? psp : msp) = newSp;

    const std::uint32_t control = read(UC_ARM_REG_CONTROL) & ~(kControlSpsel | kControlFpca);
    write(UC_ARM_REG_XPSR, (stackedXpsr & ~kXpsrAligned) | kXpsrThumb);
    write(UC_ARM_REG_CONTROL, control | (usePsp ? kControlSpsel : 0) | (fpFrame ? kControlFpca : 0));
    write(UC_ARM_REG_MSP, msp);
    write(UC_ARM_REG_PSP, psp);
    write(UC_ARM_REG_PC, frame[6] & ~1u);
}

void Emulator::Impl::takeFault(const FaultCause& cause, std::uint32_t pc) {
    const unsigned active = read(UC_ARM_REG_XPSR) & kIpsrMask;
    if (active == EXC_HARDFAULT || active == EXC_NMI) {
        lockUp(cause, pc);
        return;
    }
    faults.push_back({board.clock.now(), pc, cause.text});
    // The configurable faults are never enabled, so every fault escalates to HardFault.
    scs.recordFault(cause.cfsr, cause.busAddress);
    enterException(EXC_HARDFAULT, pc);
}

void Emulator::Impl::supervisorCall(std::uint32_t returnAddress) {
    // SVCall has the same priority 0 as every handler and is masked by PRIMASK: an SVC that
    // cannot be taken at once escalates.
    if ((read(UC_ARM_REG_XPSR) & kIpsrMask) != 0 || (read(UC_ARM_REG_PRIMASK) & 1) ||
        (read(UC_ARM_REG_FAULTMASK) & 1)) {
        takeFault({"SVC while PRIMASK, FAULTMASK or an active handler masks SVCall", 0, {}}, returnAddress);
        return;
    }
    enterException(EXC_SVCALL, returnAddress);
}

void Emulator::Impl::lockUp(const FaultCause& cause, std::uint32_t pc) {
    lockup = Fault{board.clock.now(), pc, cause.text};
}

void Emulator::Impl::takePendingException() {
    watchPrimask = false;
    const unsigned exception = scs.pendingException();
    if (exception == 0 || lockup) return;
    // Every configurable priority is at its reset value 0, so a pending exception waits for the
    // active handler to return: none preempts another, SysTick does not preempt itself.
    if ((read(UC_ARM_REG_XPSR) & kIpsrMask) != 0) return;
    if ((read(UC_ARM_REG_PRIMASK) & 1) || (read(UC_ARM_REG_FAULTMASK) & 1)) {
        watchPrimask = true;
        return;
    }
    scs.clearPending(exception);
    enterException(exception, read(UC_ARM_REG_PC));
}

bool Emulator::Impl::fpInstructionAt(std::uint32_t address) const {
    // Floating-point instructions are the 32-bit coprocessor encodings (first halfword
    // 1110 11xx xxxx xxxx) for coprocessors 10 and 11 (second halfword bits 11:9 = 101).
    constexpr std::uint16_t kCoprocessorMask = 0xFC00;
    constexpr std::uint16_t kCoprocessorSpace = 0xEC00;
    constexpr unsigned kCoprocessorShift = 9;
    constexpr unsigned kFpCoprocessors = 5;  // 0b101x: 10 and 11
    if ((fetchHalf(address) & kCoprocessorMask) != kCoprocessorSpace) return false;
    return ((fetchHalf(address + 2) >> kCoprocessorShift) & 7) == kFpCoprocessors;
}

}  // namespace sim
