// Data-processing handlers: the ALU operations on an immediate or a (shifted) register, moves,
// bit fields, saturation, extension, byte reversal, packing, and the DSP extension's parallel
// and saturating arithmetic.
#include <array>

#include "sim/core/exec_data.h"

namespace sim::exec {

namespace {

// Picks the handler for a decoded instruction's form by turning run-time choices (operation,
// flags, operand, destination) into template arguments, so one handler instance serves one
// combination. This table is indexed by the value of Operand, so its order must follow that enum.
// The ShiftedReg entry holds index 3 and thereby keeps RegShiftedReg at 4; forOp takes shifted
// registers from kByShift instead.
template <DpOp Op, bool S, bool ToSp>
constexpr std::array<Handler, 5> kByOperand{
    dataProcessingHandler<Op, S, Operand::Imm, ToSp>, dataProcessingHandler<Op, S, Operand::ImmCarry, ToSp>,
    dataProcessingHandler<Op, S, Operand::Reg, ToSp>, dataProcessingHandler<Op, S, Operand::ShiftedReg, ToSp>,
    dataProcessingHandler<Op, S, Operand::RegShiftedReg, ToSp>};

// A shifted register operand, by the shift's type.
template <DpOp Op, bool S, bool ToSp>
constexpr std::array<Handler, 5> kByShift{dataProcessingHandler<Op, S, Operand::ShiftedReg, ToSp, alu::Lsl>,
                                          dataProcessingHandler<Op, S, Operand::ShiftedReg, ToSp, alu::Lsr>,
                                          dataProcessingHandler<Op, S, Operand::ShiftedReg, ToSp, alu::Asr>,
                                          dataProcessingHandler<Op, S, Operand::ShiftedReg, ToSp, alu::Ror>,
                                          dataProcessingHandler<Op, S, Operand::ShiftedReg, ToSp, alu::Rrx>};

// Second step of dataProcessing, with the operation already fixed. The flags are run-time values
// here, so both arms of each choice are compiled: dataProcessingHandler has to be valid for every
// DpOp with S and ToSp both on and off. Neither index is checked, so shift must be 0 to 4 for a
// ShiftedReg.
template <DpOp Op>
Handler forOp(bool toSp, bool setFlags, Operand operand, unsigned shift) {
    // Only this operand uses shift to choose a handler. For the others, RegShiftedReg included,
    // the same handler comes back whatever shift is.
    if (operand == Operand::ShiftedReg) {
        if (toSp) return setFlags ? kByShift<Op, true, true>[shift] : kByShift<Op, false, true>[shift];
        // The tables take setFlags before toSp, the reverse of the parameter order. For example,
        // Add with toSp false, setFlags true and shift 2 gives kByShift<Add, true, false>[2], the
        // Asr form.
        return setFlags ? kByShift<Op, true, false>[shift] : kByShift<Op, false, false>[shift];
    }
    const auto index = static_cast<std::size_t>(operand);
    if (toSp) return setFlags ? kByOperand<Op, true, true>[index] : kByOperand<Op, false, true>[index];
    return setFlags ? kByOperand<Op, true, false>[index] : kByOperand<Op, false, false>[index];
}

// Second step of parallel: the prefix is fixed by the template, the operation is chosen here.
template <ParallelPrefix P>
Handler parallelFor(ParallelOp op) {
    switch (op) {
    case ParallelOp::Add16: return parallelHandler<P, ParallelOp::Add16>;
    case ParallelOp::Asx: return parallelHandler<P, ParallelOp::Asx>;
    case ParallelOp::Sax: return parallelHandler<P, ParallelOp::Sax>;
    case ParallelOp::Sub16: return parallelHandler<P, ParallelOp::Sub16>;
    case ParallelOp::Add8: return parallelHandler<P, ParallelOp::Add8>;
    // The default stands for Sub8, so every path returns a handler. An operation added to the enum
    // would land here without an error unless it gets its own case.
    default: return parallelHandler<P, ParallelOp::Sub8>;
    }
}

}  // namespace

// Fixes the operation, then leaves the operand, flags and destination to forOp.
Handler dataProcessing(bool toSp, DpOp op, bool setFlags, Operand operand, unsigned shift) {
    switch (op) {
    case DpOp::And: return forOp<DpOp::And>(toSp, setFlags, operand, shift);
    case DpOp::Bic: return forOp<DpOp::Bic>(toSp, setFlags, operand, shift);
    case DpOp::Orr: return forOp<DpOp::Orr>(toSp, setFlags, operand, shift);
    case DpOp::Orn: return forOp<DpOp::Orn>(toSp, setFlags, operand, shift);
    case DpOp::Eor: return forOp<DpOp::Eor>(toSp, setFlags, operand, shift);
    case DpOp::Add: return forOp<DpOp::Add>(toSp, setFlags, operand, shift);
    case DpOp::Adc: return forOp<DpOp::Adc>(toSp, setFlags, operand, shift);
    case DpOp::Sub: return forOp<DpOp::Sub>(toSp, setFlags, operand, shift);
    case DpOp::Sbc: return forOp<DpOp::Sbc>(toSp, setFlags, operand, shift);
    case DpOp::Rsb: return forOp<DpOp::Rsb>(toSp, setFlags, operand, shift);
    case DpOp::Mov: return forOp<DpOp::Mov>(toSp, setFlags, operand, shift);
    case DpOp::Mvn: return forOp<DpOp::Mvn>(toSp, setFlags, operand, shift);
    // The four compare and test operations have no result but the flags, so they pass true and
    // ignore the caller's setFlags.
    case DpOp::Tst: return forOp<DpOp::Tst>(toSp, true, operand, shift);
    case DpOp::Teq: return forOp<DpOp::Teq>(toSp, true, operand, shift);
    case DpOp::Cmp: return forOp<DpOp::Cmp>(toSp, true, operand, shift);
    default: return forOp<DpOp::Cmn>(toSp, true, operand, shift);
    }
}

Handler moveTop() { return moveTopHandler; }
// A branch's handler returns its target rather than next(in), so the two forms that write PC stand
// apart from dataProcessing, which singles out only SP as a destination.
Handler addPc() { return addPcHandler; }
Handler movPc() { return movPcHandler; }

// Only the operation selects the handler; lsb and width stay in the instruction and are read when
// it runs.
Handler bitField(BitField op) {
    switch (op) {
    case BitField::Bfi: return bitFieldHandler<BitField::Bfi>;
    case BitField::Bfc: return bitFieldHandler<BitField::Bfc>;
    case BitField::Sbfx: return bitFieldHandler<BitField::Sbfx>;
    default: return bitFieldHandler<BitField::Ubfx>;
    }
}

Handler saturate(Saturate op) {
    switch (op) {
    case Saturate::Ssat: return saturateHandler<Saturate::Ssat>;
    case Saturate::Usat: return saturateHandler<Saturate::Usat>;
    case Saturate::Ssat16: return saturateHandler<Saturate::Ssat16>;
    default: return saturateHandler<Saturate::Usat16>;
    }
}

// add doubles the set of handlers: Sxtb with add gives SXTAB, without it SXTB, which has no Rn to
// add.
Handler extend(Extend op, bool add) {
    switch (op) {
    case Extend::Sxtb: return add ? extendHandler<Extend::Sxtb, true> : extendHandler<Extend::Sxtb, false>;
    case Extend::Sxth: return add ? extendHandler<Extend::Sxth, true> : extendHandler<Extend::Sxth, false>;
    case Extend::Uxtb: return add ? extendHandler<Extend::Uxtb, true> : extendHandler<Extend::Uxtb, false>;
    case Extend::Uxth: return add ? extendHandler<Extend::Uxth, true> : extendHandler<Extend::Uxth, false>;
    case Extend::Sxtb16: return add ? extendHandler<Extend::Sxtb16, true> : extendHandler<Extend::Sxtb16, false>;
    default: return add ? extendHandler<Extend::Uxtb16, true> : extendHandler<Extend::Uxtb16, false>;
    }
}

Handler misc(Misc op) {
    switch (op) {
    case Misc::Rev: return miscHandler<Misc::Rev>;
    case Misc::Rev16: return miscHandler<Misc::Rev16>;
    case Misc::Revsh: return miscHandler<Misc::Revsh>;
    case Misc::Rbit: return miscHandler<Misc::Rbit>;
    case Misc::Clz: return miscHandler<Misc::Clz>;
    // SEL picks each result byte by the GE flags, which the S and U forms of parallel set.
    default: return miscHandler<Misc::Sel>;
    }
}

Handler packHalfwords(bool top) { return top ? packHandler<true> : packHandler<false>; }

// Resolves the prefix first, then the operation: Uq with Sub8 goes through parallelFor<Uq> to
// parallelHandler<Uq, Sub8>, which is UQSUB8.
Handler parallel(ParallelPrefix prefix, ParallelOp op) {
    switch (prefix) {
    case ParallelPrefix::S: return parallelFor<ParallelPrefix::S>(op);
    case ParallelPrefix::Q: return parallelFor<ParallelPrefix::Q>(op);
    case ParallelPrefix::Sh: return parallelFor<ParallelPrefix::Sh>(op);
    case ParallelPrefix::U: return parallelFor<ParallelPrefix::U>(op);
    case ParallelPrefix::Uq: return parallelFor<ParallelPrefix::Uq>(op);
    default: return parallelFor<ParallelPrefix::Uh>(op);
    }
}

// The doubling forms, Qdadd and Qdsub, are separate instances because they saturate twice: once on
// doubling an operand, once on the sum or difference.
Handler saturating(SaturatingOp op) {
    switch (op) {
    case SaturatingOp::Qadd: return saturatingHandler<SaturatingOp::Qadd>;
    case SaturatingOp::Qdadd: return saturatingHandler<SaturatingOp::Qdadd>;
    case SaturatingOp::Qsub: return saturatingHandler<SaturatingOp::Qsub>;
    default: return saturatingHandler<SaturatingOp::Qdsub>;
    }
}

// The accumulating form, USADA8, adds a further register to the sum of the four byte differences.
Handler sumAbsoluteDifferences(bool accumulate) { return accumulate ? sadHandler<true> : sadHandler<false>; }

}  // namespace sim::exec
