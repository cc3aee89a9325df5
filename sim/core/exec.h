#pragma once
// The instruction handlers, by family: each exec_*.cpp file holds one family and gives the
// decoder the handler for an instruction's form through the functions declared here.
#include <cstdint>

#include "sim/core/instruction.h"

namespace sim::exec {

// The address of the instruction after this one: where every handler but a branch's goes on.
inline std::uint32_t next(const Instruction& in) { return in.address + in.size; }

// --- exec_data.cpp: data processing
enum class DpOp : std::uint8_t { And, Bic, Orr, Orn, Eor, Add, Adc, Sub, Sbc, Rsb, Mov, Mvn, Tst, Teq, Cmp, Cmn };
enum class Operand : std::uint8_t {
    Imm,            // imm
    ImmCarry,       // imm, with the shifter's carry out in amount (a rotated modified immediate)
    Reg,            // Rm
    ShiftedReg,     // Rm shifted by shift / amount
    RegShiftedReg,  // Rm shifted by shift, by the bottom byte of Ra
};
// toSp: the result goes to SP, whose bits 1:0 are always 0.
// shift: the type of a ShiftedReg operand (alu::Shift), for which each has a handler of its own.
Handler dataProcessing(bool toSp, DpOp op, bool setFlags, Operand operand, unsigned shift);
Handler moveTop();  // MOVT
Handler addPc();    // ADD PC, Rm (16-bit): a branch
Handler movPc();    // MOV PC, Rm: a branch
enum class BitField : std::uint8_t { Bfi, Bfc, Sbfx, Ubfx };
Handler bitField(BitField op);  // lsb in amount, width in imm
enum class Saturate : std::uint8_t { Ssat, Usat, Ssat16, Usat16 };
Handler saturate(Saturate op);  // bit position in imm; shifted operand as ShiftedReg
enum class Extend : std::uint8_t { Sxtb, Sxth, Uxtb, Uxth, Sxtb16, Uxtb16 };
Handler extend(Extend op, bool add);  // rotation in amount; add: the SXTA / UXTA forms with Rn
enum class Misc : std::uint8_t { Rev, Rev16, Revsh, Rbit, Clz, Sel };
Handler misc(Misc op);
Handler packHalfwords(bool top);  // PKHBT / PKHTB, shifted Rm
// Parallel addition and subtraction: the prefix (S, Q, SH, U, UQ, UH) and the operation
// (ADD16, ASX, SAX, SUB16, ADD8, SUB8).
enum class ParallelPrefix : std::uint8_t { S, Q, Sh, U, Uq, Uh };
enum class ParallelOp : std::uint8_t { Add16, Asx, Sax, Sub16, Add8, Sub8 };
Handler parallel(ParallelPrefix prefix, ParallelOp op);
enum class SaturatingOp : std::uint8_t { Qadd, Qdadd, Qsub, Qdsub };
Handler saturating(SaturatingOp op);
Handler sumAbsoluteDifferences(bool accumulate);  // USAD8 / USADA8

// --- exec_multiply.cpp: multiplies and divides
enum class MulOp : std::uint8_t {
    Mul,
    Mla,
    Mls,
    Smull,
    Umull,
    Smlal,
    Umlal,
    Umaal,
    Smlaxy,
    Smulxy,
    Smlawy,
    Smulwy,  // kFlagX: top half of Rn; kFlagY: of Rm
    Smlad,
    Smlsd,
    Smuad,
    Smusd,  // kFlagX: Rm's halves swapped
    Smmla,
    Smmls,
    Smmul,  // kFlagX: rounded
    Smlalxy,
    Smlald,
    Smlsld,
    Sdiv,
    Udiv,
};
Handler multiply(MulOp op, bool setFlags);

// --- exec_memory.cpp: loads and stores
enum class Addressing : std::uint8_t {
    Offset,        // [Rn, #imm] (imm already negated for a subtracted offset)
    PreIndexed,    // [Rn, #imm]!
    PostIndexed,   // [Rn], #imm
    Register,      // [Rn, Rm, LSL #amount]
    Literal,       // the address in imm
    Unprivileged,  // LDRT / STRT: [Rn, #imm] as an unprivileged access
};
Handler loadStore(unsigned size, bool isSigned, bool load, Addressing addressing);
Handler loadPc(Addressing addressing);  // LDR PC, ...: a branch
Handler loadStoreDual(bool load, Addressing addressing);
Handler loadStoreMultiple(bool load, bool decrementBefore);  // list; kFlagWriteBack
Handler loadExclusive(unsigned size);
Handler storeExclusive(unsigned size);
Handler clearExclusive();
Handler tableBranch(bool halfword);
Handler preload();  // PLD, PLI: no effect here

// --- exec_control.cpp: branches, hints, system instructions
Handler branch();             // B: target in imm
Handler branchConditional();  // B<cond>: target in imm, condition in cond
// The same to an address at or before their own, a loop's branch back: they give pass replay
// (Core::noteBackEdge) its look, counting down in `list` while it waits.
Handler branchBack();
Handler branchConditionalBack();
Handler branchLink();                 // BL
Handler branchExchange();             // BX Rm
Handler branchLinkExchange();         // BLX Rm
Handler compareBranch(bool nonZero);  // CBZ / CBNZ: target in imm
Handler ifThen();                     // IT: the new ITSTATE in imm
enum class Hint : std::uint8_t { Nop, Yield, Wfe, Wfi, Sev };
Handler hint(Hint hint);
Handler moveFromSpecial();       // MRS: SYSm in imm
Handler moveToSpecial();         // MSR: SYSm in imm, mask in amount
Handler changeProcessorState();  // CPS: imm bit 0 PRIMASK, bit 1 FAULTMASK; kFlagAdd: disable
enum class Barrier : std::uint8_t { Dmb, Dsb, Isb };
Handler barrier(Barrier barrier);
Handler supervisorCall();
Handler breakpoint();
Handler undefined();
// Sets r15 to the instruction's address + 4, then runs its handler (runInIt).
Handler withPc();
Handler noCoprocessor();  // coprocessor number in imm

// --- exec_fp.cpp: the floating-point extension
enum class FpOp : std::uint8_t {
    Vmla,
    Vmls,
    Vnmla,
    Vnmls,
    Vnmul,
    Vmul,
    Vadd,
    Vsub,
    Vdiv,
    Vfma,
    Vfms,
    Vfnma,
    Vfnms,
    VmovImm,
    VmovReg,
    Vabs,
    Vneg,
    Vsqrt,
    Vcmp,
    Vcmpe,
    VcmpZero,
    VcmpeZero,
    VcvtF16Bottom,
    VcvtF16Top,
    VcvtToF16Bottom,
    VcvtToF16Top,  // VCVTB / VCVTT
    VcvtToInt,
    VcvtToIntRounded,  // VCVT (round towards zero) / VCVTR: kFlagX signed
    VcvtFromInt,       // kFlagX signed
    VcvtToFixed,
    VcvtFromFixed,  // imm: fraction bits; kFlagX signed; kFlagY 16-bit
};
Handler fpArithmetic(FpOp op);                    // Sd = rd, Sn = rn, Sm = rm (single-precision register numbers)
Handler fpLoadStore(bool load, bool doubleWord);  // VLDR / VSTR: address from Rn (or literal) + imm
// VLDM / VSTM / VPUSH / VPOP: first S register in rd, words in list; kFlagAdd increment after,
// kFlagWriteBack.
Handler fpLoadStoreMultiple(bool load);
enum class FpMove : std::uint8_t {
    ToCore,
    FromCore,  // VMOV Rt, Sn / Sn, Rt
    PairToCore,
    PairFromCore,  // VMOV Rt, Rt2, Sm, Sm1 (and the D form) / the other way
    Vmrs,
    VmrsFlags,
    Vmsr,  // FPSCR to Rt, FPSCR flags to APSR, Rt to FPSCR
};
Handler fpMove(FpMove move);

}  // namespace sim::exec
