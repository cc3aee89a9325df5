// Branch, hint and system handlers: the branches (a taken one pays the pipeline refill), IT,
// the special registers through MRS and MSR, CPS, the barriers, SVC, BKPT and the encodings
// that fault.
#include "sim/core/exec_control.h"

namespace sim::exec {

Handler branch() { return branchHandler; }
Handler branchConditional() { return branchConditionalHandler<>; }
Handler branchBack() { return branchBackHandler; }
Handler branchConditionalBack() { return branchConditionalBackHandler<>; }
Handler branchLink() { return branchLinkHandler; }
Handler branchExchange() { return branchExchangeHandler; }
Handler branchLinkExchange() { return branchLinkExchangeHandler; }
Handler compareBranch(bool nonZero) { return nonZero ? compareBranchHandler<true> : compareBranchHandler<false>; }
Handler ifThen() { return ifThenHandler; }

Handler hint(Hint hint) {
    switch (hint) {
    case Hint::Wfi: return hintHandler<Hint::Wfi>;
    case Hint::Wfe: return hintHandler<Hint::Wfe>;
    case Hint::Sev: return hintHandler<Hint::Sev>;
    default: return hintHandler<Hint::Nop>;
    }
}

Handler moveFromSpecial() { return moveFromSpecialHandler; }
Handler moveToSpecial() { return moveToSpecialHandler; }
Handler changeProcessorState() { return changeProcessorStateHandler; }
Handler barrier(Barrier) { return barrierHandler; }
Handler supervisorCall() { return supervisorCallHandler; }
Handler breakpoint() { return breakpointHandler; }
Handler undefined() { return undefinedHandler; }
Handler withPc() { return withPcHandler; }
Handler noCoprocessor() { return noCoprocessorHandler; }

}  // namespace sim::exec
