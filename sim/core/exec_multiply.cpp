// Multiply, multiply-accumulate (32 and 64 bits, and the DSP extension's halfword and dual
// forms) and divide handlers. A division takes a number of cycles that depends on its operands;
// every other multiply takes one.
#include "sim/core/exec_multiply.h"

namespace sim::exec {

namespace {

// Turns the run-time flag choice into one of two template instances, so that the handler itself
// does not test it on each run.
template <MulOp Op>
Handler withFlags(bool setFlags) {
    return setFlags ? multiplyHandler<Op, true> : multiplyHandler<Op, false>;
}

}  // namespace

// Picks the handler for an instruction; the operation is fixed in the returned function and is not
// looked up again when it runs. An op must have its own case here and its own branch in
// multiplyHandler.
Handler multiply(MulOp op, bool setFlags) {
    switch (op) {
    // The only operation that passes setFlags on. The others pass false, because multiplyHandler
    // looks at its flag parameter only for Mul.
    case MulOp::Mul: return withFlags<MulOp::Mul>(setFlags);
    case MulOp::Mla: return withFlags<MulOp::Mla>(false);
    case MulOp::Mls: return withFlags<MulOp::Mls>(false);
    case MulOp::Smull: return withFlags<MulOp::Smull>(false);
    case MulOp::Umull: return withFlags<MulOp::Umull>(false);
    case MulOp::Smlal: return withFlags<MulOp::Smlal>(false);
    case MulOp::Umlal: return withFlags<MulOp::Umlal>(false);
    case MulOp::Umaal: return withFlags<MulOp::Umaal>(false);
    case MulOp::Smlaxy: return withFlags<MulOp::Smlaxy>(false);
    case MulOp::Smulxy: return withFlags<MulOp::Smulxy>(false);
    case MulOp::Smlawy: return withFlags<MulOp::Smlawy>(false);
    case MulOp::Smulwy: return withFlags<MulOp::Smulwy>(false);
    case MulOp::Smlad: return withFlags<MulOp::Smlad>(false);
    case MulOp::Smlsd: return withFlags<MulOp::Smlsd>(false);
    case MulOp::Smuad: return withFlags<MulOp::Smuad>(false);
    case MulOp::Smusd: return withFlags<MulOp::Smusd>(false);
    case MulOp::Smmla: return withFlags<MulOp::Smmla>(false);
    case MulOp::Smmls: return withFlags<MulOp::Smmls>(false);
    case MulOp::Smmul: return withFlags<MulOp::Smmul>(false);
    case MulOp::Smlalxy: return withFlags<MulOp::Smlalxy>(false);
    case MulOp::Smlald: return withFlags<MulOp::Smlald>(false);
    case MulOp::Smlsld: return withFlags<MulOp::Smlsld>(false);
    case MulOp::Sdiv: return withFlags<MulOp::Sdiv>(false);
    // Udiv has no case of its own, so an operation added to MulOp without one would run as an
    // unsigned division.
    default: return withFlags<MulOp::Udiv>(false);
    }
}

}  // namespace sim::exec
