// Floating-point handlers (FPv4-SP): arithmetic through fp_math, the moves between core and FP
// registers, FPSCR, and the FP loads and stores. Every one first makes the FP check the
// architecture makes (Core::fpUse): the FPU enabled in CPACR, lazily stacked state preserved,
// a new FP context opened.
#include "sim/core/exec_fp.h"

namespace sim::exec {

namespace {

// A short name for each instantiation, which keeps the switch below readable. It is a constant
// function pointer, so it adds no call of its own.
template <FpOp Op>
constexpr Handler arithmetic = fpArithmeticHandler<Op>;

}  // namespace

// Turns the run-time operation into the handler compiled for it, so the choice is made here and
// not again on each execution. A new FpOp needs its own case, or it falls through to the default.
Handler fpArithmetic(FpOp op) {
    switch (op) {
    case FpOp::Vmla: return arithmetic<FpOp::Vmla>;
    case FpOp::Vmls: return arithmetic<FpOp::Vmls>;
    case FpOp::Vnmla: return arithmetic<FpOp::Vnmla>;
    case FpOp::Vnmls: return arithmetic<FpOp::Vnmls>;
    case FpOp::Vnmul: return arithmetic<FpOp::Vnmul>;
    case FpOp::Vmul: return arithmetic<FpOp::Vmul>;
    case FpOp::Vadd: return arithmetic<FpOp::Vadd>;
    case FpOp::Vsub: return arithmetic<FpOp::Vsub>;
    case FpOp::Vdiv: return arithmetic<FpOp::Vdiv>;
    case FpOp::Vfma: return arithmetic<FpOp::Vfma>;
    case FpOp::Vfms: return arithmetic<FpOp::Vfms>;
    case FpOp::Vfnma: return arithmetic<FpOp::Vfnma>;
    case FpOp::Vfnms: return arithmetic<FpOp::Vfnms>;
    case FpOp::VmovImm: return arithmetic<FpOp::VmovImm>;
    case FpOp::VmovReg: return arithmetic<FpOp::VmovReg>;
    case FpOp::Vabs: return arithmetic<FpOp::Vabs>;
    case FpOp::Vneg: return arithmetic<FpOp::Vneg>;
    case FpOp::Vsqrt: return arithmetic<FpOp::Vsqrt>;
    case FpOp::Vcmp: return arithmetic<FpOp::Vcmp>;
    case FpOp::Vcmpe: return arithmetic<FpOp::Vcmpe>;
    case FpOp::VcmpZero: return arithmetic<FpOp::VcmpZero>;
    case FpOp::VcmpeZero: return arithmetic<FpOp::VcmpeZero>;
    case FpOp::VcvtF16Bottom: return arithmetic<FpOp::VcvtF16Bottom>;
    case FpOp::VcvtF16Top: return arithmetic<FpOp::VcvtF16Top>;
    case FpOp::VcvtToF16Bottom: return arithmetic<FpOp::VcvtToF16Bottom>;
    case FpOp::VcvtToF16Top: return arithmetic<FpOp::VcvtToF16Top>;
    case FpOp::VcvtToInt: return arithmetic<FpOp::VcvtToInt>;
    case FpOp::VcvtToIntRounded: return arithmetic<FpOp::VcvtToIntRounded>;
    case FpOp::VcvtFromInt: return arithmetic<FpOp::VcvtFromInt>;
    case FpOp::VcvtToFixed: return arithmetic<FpOp::VcvtToFixed>;
    // VcvtFromFixed has no case of its own: it shares the default, which also gives every path a
    // return value.
    default: return arithmetic<FpOp::VcvtFromFixed>;
    }
}

// Both properties are template parameters of the handler, so the two flags select one of four
// instantiations.
Handler fpLoadStore(bool load, bool doubleWord) {
    if (load) return doubleWord ? fpLoadStoreHandler<true, true> : fpLoadStoreHandler<true, false>;
    return doubleWord ? fpLoadStoreHandler<false, true> : fpLoadStoreHandler<false, false>;
}

// Just the transfer direction is fixed here. Whether addresses go up or down from the base, and
// whether the base is written back, is read from the instruction's flags when the handler runs.
Handler fpLoadStoreMultiple(bool load) { return load ? fpMultipleHandler<true> : fpMultipleHandler<false>; }

Handler fpMove(FpMove move) {
    switch (move) {
    case FpMove::ToCore: return fpMoveHandler<FpMove::ToCore>;
    case FpMove::FromCore: return fpMoveHandler<FpMove::FromCore>;
    case FpMove::PairToCore: return fpMoveHandler<FpMove::PairToCore>;
    case FpMove::PairFromCore: return fpMoveHandler<FpMove::PairFromCore>;
    case FpMove::Vmrs: return fpMoveHandler<FpMove::Vmrs>;
    case FpMove::VmrsFlags: return fpMoveHandler<FpMove::VmrsFlags>;
    // Vmsr is reached through the default, as the one move without a case.
    default: return fpMoveHandler<FpMove::Vmsr>;
    }
}

}  // namespace sim::exec
