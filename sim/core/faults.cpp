// Faults as the processor raises them: which handler takes each (its own when SHCSR enables it
// and its priority lets it run, else HardFault, else lockup), the fault status it leaves, and the
// checks the core makes itself where Unicorn 2.0.1 does not fault.
//
// Measured on Unicorn 2.0.1: unaligned LDR, LDRH, LDRD, LDM, STRD and STM complete without any
// exception (alignment.cpp faults them); LDREX and STREX at an unaligned address raise interrupt 4; UDIV and SDIV by
// zero give 0 with no exception; a coprocessor instruction for any coprocessor but CP10 and CP11 raises interrupt 17
// with PC on it; BKPT raises interrupt 7 with PC on it; FP instructions run whatever CPACR says.
#include <cstdio>
#include <cstring>

#include "board/regs/scb.h"
#include "sim/board/board.h"
#include "sim/core/core_state.h"

namespace sim {

namespace {

// Unicorn's interrupt numbers (QEMU's EXCP_*) for faults of the instruction at PC.
constexpr std::uint32_t kInterruptUndefined = 1;
constexpr std::uint32_t kInterruptSupervisorCall = 2;
constexpr std::uint32_t kInterruptDataAbort = 4;  // an unaligned exclusive access
constexpr std::uint32_t kInterruptBreakpoint = 7;
constexpr std::uint32_t kInterruptNoCoprocessor = 17;
constexpr std::uint32_t kInterruptInvalidState = 18;

// The handler a fault goes to by its status bits.
unsigned handlerFor(std::uint32_t cfsr) {
    if (cfsr & CFSR_MMFSR_MASK) return EXC_MEMMANAGE;
    if (cfsr & CFSR_BFSR_MASK) return EXC_BUSFAULT;
    if (cfsr & CFSR_UFSR_MASK) return EXC_USAGEFAULT;
    return EXC_HARDFAULT;
}

// Thumb-2 coprocessor encodings: first halfword 1110 11xx xxxx xxxx (and 1111 11xx for the
// unconditional forms), coprocessor number in bits 11:8 of the second.
constexpr std::uint16_t kCoprocessorMask = 0xEC00;
constexpr std::uint16_t kCoprocessorSpace = 0xEC00;
constexpr unsigned kCoprocessorShift = 8;

}  // namespace

void Emulator::Impl::takeFault(const FaultCause& cause, std::uint32_t pc) {
    const int priority = executionPriority();
    scs.recordFault({cause.cfsr, cause.hfsr, cause.dfsr, cause.memAddress, cause.busAddress});
    unsigned handler = handlerFor(cause.cfsr);
    if (handler != EXC_HARDFAULT &&
        !(scs.handlerEnabled(handler) && scs.groupPriority(scs.priority(handler)) < priority)) {
        handler = EXC_HARDFAULT;  // disabled or held back by the current priority: escalate
        scs.recordFault({.hfsr = HFSR_FORCED});
    }
    if (faultCatch) {
        // A debugger's vector catch: halt on the faulting instruction; resuming delivers it.
        caughtFault = CaughtFault{cause, pc, handler, priority};
        write(UC_ARM_REG_PC, pc | 1u);
        debugStop = DebugStop{DebugStop::Kind::Fault, pc};
        stopSoon();
        return;
    }
    deliverFault(cause, pc, handler, priority);
}

void Emulator::Impl::deliverFault(const FaultCause& cause, std::uint32_t pc, unsigned handler, int priority) {
    if (handler == EXC_HARDFAULT && priority <= SystemControlSpace::kHardFaultPriority) {
        lockUp(cause, pc);  // in HardFault or NMI, or with FAULTMASK set
        return;
    }
    faults.push_back({board.clock.now(), pc, cause.text, handler});
    enterException(handler, pc);
}

void Emulator::Impl::supervisorCall(std::uint32_t returnAddress) {
    if (scs.groupPriority(scs.priority(EXC_SVCALL)) < executionPriority()) {
        enterException(EXC_SVCALL, returnAddress);
        return;
    }
    takeFault({"SVC while the execution priority (PRIMASK, FAULTMASK, BASEPRI or an active handler) masks SVCall",
               0,
               {},
               {},
               {},
               HFSR_FORCED},
              returnAddress);
}

void Emulator::Impl::lockUp(const FaultCause& cause, std::uint32_t pc) {
    lockup = Fault{board.clock.now(), pc, cause.text, read(UC_ARM_REG_XPSR) & kIpsrMask};
}

void Emulator::Impl::processorException(std::uint32_t number, std::uint32_t pc) {
    switch (number) {
    case kInterruptSupervisorCall: supervisorCall(pc); return;  // PC is already past the SVC
    case kInterruptBreakpoint:
        if (semihosting && semihostingCall(pc)) return;
        // With no debugger attached and the debug monitor off, BKPT escalates to HardFault.
        takeFault({"breakpoint instruction with no debugger attached", 0, {}, {}, {}, HFSR_DEBUGEVT, DFSR_BKPT}, pc);
        return;
    case kInterruptNoCoprocessor: {
        char text[80];
        std::snprintf(text, sizeof text, "instruction for coprocessor CP%u, which this processor does not have",
                      (fetchHalf(pc + 2) >> kCoprocessorShift) & 0xF);
        takeFault({text, CFSR_NOCP, {}}, pc);
        return;
    }
    case kInterruptDataAbort: takeFault({"unaligned exclusive access", CFSR_UNALIGNED, {}}, pc); return;
    case kInterruptInvalidState: takeFault({"instruction in an invalid state", CFSR_INVSTATE, {}}, pc); return;
    case kInterruptUndefined:
    default: takeFault({"undefined instruction", CFSR_UNDEFINSTR, {}}, pc); return;
    }
}

bool Emulator::Impl::fpInstructionAt(std::uint32_t address) const {
    // Floating-point instructions are the coprocessor encodings for coprocessors 10 and 11.
    constexpr unsigned kFpCoprocessorPair = 5;  // 0b101x: 10 and 11
    if ((fetchHalf(address) & kCoprocessorMask) != kCoprocessorSpace) return false;
    return ((fetchHalf(address + 2) >> (kCoprocessorShift + 1)) & 7) == kFpCoprocessorPair;
}

bool Emulator::Impl::executeNever(std::uint32_t address) {
    constexpr std::uint32_t kPeripheralRegion = 0x40000000, kPeripheralRegionEnd = 0x60000000;
    constexpr std::uint32_t kSystemRegion = 0xE0000000;
    return (address >= kPeripheralRegion && address < kPeripheralRegionEnd) || address >= kSystemRegion;
}

bool Emulator::Impl::needsInstructionChecks() const {
    return !fpuEnabled || (scs.fpccr() & FPCCR_LSPACT) || (scs.ccr() & CCR_DIV_0_TRP);
}

bool Emulator::Impl::divisionByZeroAt(std::uint32_t address) const {
    // SDIV and UDIV: 1111 1011 1001 / 1011 Rn, then 1111 Rd 1111 Rm.
    constexpr std::uint16_t kDivideMask = 0xFFD0;
    constexpr std::uint16_t kDivide = 0xFB90;
    constexpr std::uint16_t kSecondFixed = 0xF0F0;
    const std::uint16_t first = fetchHalf(address);
    const std::uint16_t second = fetchHalf(address + 2);
    if ((first & kDivideMask) != kDivide || (second & kSecondFixed) != kSecondFixed) return false;
    const unsigned rm = second & 0xF;
    return rm <= 12 && read(UC_ARM_REG_R0 + static_cast<int>(rm)) == 0;
}

void Emulator::Impl::preserveFpState() {
    // The FP area reserved at exception entry receives S0-S15 and FPSCR now.
    const std::uint32_t area = scs.fpcar();
    constexpr unsigned kWords = 17;
    std::uint32_t words[kWords];
    for (unsigned s = 0; s < 16; ++s) words[s] = read(UC_ARM_REG_S0 + static_cast<int>(s));
    words[16] = read(UC_ARM_REG_FPSCR);
    if (inSram(area, sizeof words)) std::memcpy(sram + (area - kSramBase), words, sizeof words);
    scs.setFpccr(scs.fpccr() & ~FPCCR_LSPACT);
}

bool Emulator::Impl::checkInstruction(std::uint32_t address) {
    if (fpInstructionAt(address)) {
        if (!fpuEnabled) {
            pendingFault = FaultCause{"floating-point instruction while CPACR denies access to the FPU", CFSR_NOCP, {}};
            return true;
        }
        if (scs.fpccr() & FPCCR_LSPACT) preserveFpState();
    }
    if ((scs.ccr() & CCR_DIV_0_TRP) && divisionByZeroAt(address)) {
        pendingFault = FaultCause{"division by zero with CCR.DIV_0_TRP set", CFSR_DIVBYZERO, {}};
        return true;
    }
    return false;
}

}  // namespace sim
