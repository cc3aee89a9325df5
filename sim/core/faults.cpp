// Faults as the processor raises them: which handler takes each (its own when SHCSR enables it
// and its priority lets it run, else HardFault, else lockup) and the fault status it leaves; the
// FP check every FP instruction makes first; SVC and BKPT.
#include <cstdio>
#include <cstring>

#include "board/regs/scb.h"
#include "sim/board/board.h"
#include "sim/core/core.h"
#include "sim/core/fp_math.h"
#include "sim/time/cycle_model.h"

namespace sim {

namespace {

// The handler a fault goes to by its status bits.
unsigned handlerFor(std::uint32_t cfsr) {
    if (cfsr & CFSR_MMFSR_MASK) return EXC_MEMMANAGE;
    if (cfsr & CFSR_BFSR_MASK) return EXC_BUSFAULT;
    if (cfsr & CFSR_UFSR_MASK) return EXC_USAGEFAULT;
    return EXC_HARDFAULT;
}

constexpr unsigned kFpPreservedWords = 17;  // S0-S15 and FPSCR

}  // namespace

void Core::takeFault(const FaultCause& cause, std::uint32_t faultPc) {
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
        caughtFault = CaughtFault{cause, faultPc, handler, priority};
        pc = faultPc;
        debugStop = Emulator::DebugStop{Emulator::DebugStop::Kind::Fault, faultPc};
        stopSoon();
        return;
    }
    deliverFault(cause, faultPc, handler, priority);
}

void Core::deliverFault(const FaultCause& cause, std::uint32_t faultPc, unsigned handler, int priority) {
    if (handler == EXC_HARDFAULT && priority <= SystemControlSpace::kHardFaultPriority) {
        lockUp(cause, faultPc);  // in HardFault or NMI, or with FAULTMASK set
        return;
    }
    faults.push_back({board.clock.now(), faultPc, cause.text, handler});
    enterException(handler, faultPc);
}

void Core::lockUp(const FaultCause& cause, std::uint32_t faultPc) {
    lockup = Emulator::Fault{board.clock.now(), faultPc, cause.text, ipsr};
    stopSoon();
}

void Core::supervisorCall() {
    // pc is already past the SVC: it is the return address.
    if (scs.groupPriority(scs.priority(EXC_SVCALL)) < executionPriority()) {
        enterException(EXC_SVCALL, pc);
        return;
    }
    takeFault({"SVC while the execution priority (PRIMASK, FAULTMASK, BASEPRI or an active handler) masks SVCall",
               0,
               {},
               {},
               HFSR_FORCED},
              pc);
}

void Core::breakpointInstruction() {
    if (semihosting && semihostingCall()) return;
    // With no debugger attached and the debug monitor off, BKPT escalates to HardFault.
    abort({"breakpoint instruction with no debugger attached", 0, {}, {}, HFSR_DEBUGEVT, DFSR_BKPT});
}

void Core::undefined() { abort({"undefined instruction", CFSR_UNDEFINSTR, {}}); }

void Core::noCoprocessor(unsigned number) {
    char text[80];
    std::snprintf(text, sizeof text, "instruction for coprocessor CP%u, which this processor does not have", number);
    abort({text, CFSR_NOCP, {}});
}

void Core::fpUseSlow() {
    if (!fpuEnabled) abort({"floating-point instruction while CPACR denies access to the FPU", CFSR_NOCP, {}});
    const std::uint32_t fpccr = scs.fpccr();
    if (fpccr & FPCCR_LSPACT) preserveFpState();
    // A new FP context (FPCA clear) starts with FPSCR's modes from FPDSCR; without ASPEN the
    // core does not track FP contexts at all.
    if ((fpccr & FPCCR_ASPEN) && !(control & kControlFpca)) {
        fpscr = (fpscr & ~fp::kDefaultsMask) | (scs.fpdscr() & fp::kDefaultsMask);
        control |= kControlFpca;
    }
    updateFpGate();
}

void Core::updateFpGate() {
    const std::uint32_t fpccr = scs.fpccr();
    fpGate = !fpuEnabled || (fpccr & FPCCR_LSPACT) || ((fpccr & FPCCR_ASPEN) && !(control & kControlFpca));
}

void Core::preserveFpState() {
    // The FP area reserved at exception entry receives S0-S15 and FPSCR now.
    const std::uint32_t area = scs.fpcar();
    std::uint32_t words[kFpPreservedWords];
    std::memcpy(words, s.data(), 16 * sizeof(std::uint32_t));
    words[16] = fpscr;
    if (inSram(area, sizeof words)) std::memcpy(sram + (area - kSramBase), words, sizeof words);
    scs.setFpccr(scs.fpccr() & ~FPCCR_LSPACT);
    cycles += cycles::kFpFrame;
}

void Core::updateTraps() {
    unalignTrap = scs.ccr() & CCR_UNALIGN_TRP;
    divideTrap = scs.ccr() & CCR_DIV_0_TRP;
}

}  // namespace sim
