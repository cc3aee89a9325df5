#pragma once
// Cycles per instruction, from the Cortex-M4 timing table with zero-wait-state memory. Where the
// table gives a range, one deterministic rule is chosen (docs/core.md lists each):
// - P, the pipeline refill after a taken branch, is always 1 (a short branch back costs 2, as
//   the driver library's three-cycle delay loop assumes);
// - a single load or store right after another single load or store costs 1 instead of 2
//   (pipelined), whatever their registers;
// - IT costs 1 (it never folds into the instruction before it);
// - MRS 1, MSR and CPS 2; DMB and DSB 1 (no write buffer to drain), ISB 1 + P;
// - SDIV and UDIV: 2, plus 1 for every 3 significant bits of the quotient, at most 12;
// - an instruction of an IT block whose condition fails costs 1;
// - exception entry 12, tail-chaining 6, exception return 10 after the returning instruction;
//   an FP frame written or read at once (not lazily) adds 17, and so does the lazy preservation
//   of the FP state when an FP instruction triggers it.
#include <cstdint>

namespace sim::cycles {

inline constexpr unsigned kPipelineRefill = 1;  // P
inline constexpr unsigned kDataProcessing = 1;
inline constexpr unsigned kMultiply = 1;
inline constexpr unsigned kLoadStore = 2;
inline constexpr unsigned kLoadStorePipelined = 1;
inline constexpr unsigned kLoadStoreDual = 3;
inline constexpr unsigned kExclusive = 2;
inline constexpr unsigned kClearExclusive = 1;
inline constexpr unsigned kBranchTaken = 1 + kPipelineRefill;
inline constexpr unsigned kBranchNotTaken = 1;
inline constexpr unsigned kTableBranch = kLoadStore + kPipelineRefill;
inline constexpr unsigned kMoveFromSpecial = 1;
inline constexpr unsigned kMoveToSpecial = 2;
inline constexpr unsigned kChangeProcessorState = 2;
inline constexpr unsigned kBarrier = 1;
inline constexpr unsigned kInstructionBarrier = 1 + kPipelineRefill;
inline constexpr unsigned kConditionFailed = 1;
inline constexpr unsigned kDivideMinimum = 2;
inline constexpr unsigned kDivideMaximum = 12;
inline constexpr unsigned kDivideBitsPerCycle = 3;
inline constexpr unsigned kFpSimple = 1;              // VADD, VSUB, VMUL, VABS, VNEG, VCMP, VCVT, VMOV, VMRS
inline constexpr unsigned kFpMultiplyAccumulate = 3;  // VMLA, VMLS, VNMLA, VNMLS, VFMA, VFMS, VFNMA, VFNMS
inline constexpr unsigned kFpDivide = 14;             // VDIV, VSQRT
inline constexpr unsigned kFpLoadStore = 2;           // VLDR, VSTR
inline constexpr unsigned kFpMoveCore = 1;            // VMOV between one core and one FP register
inline constexpr unsigned kFpMovePair = 2;            // VMOV between two core and two FP registers
inline constexpr unsigned kExceptionEntry = 12;
inline constexpr unsigned kTailChain = 6;
inline constexpr unsigned kExceptionReturn = 10;
inline constexpr unsigned kFpFrame = 17;  // S0-S15 and FPSCR moved to or from the stack

// LDM, STM, PUSH, POP, VLDM, VSTM, VPUSH, VPOP: 1 + N.
constexpr unsigned multiple(unsigned registers) { return 1 + registers; }

// No instruction takes longer than a VLDM or VSTM of all 32 single-precision registers.
inline constexpr unsigned kLongestInstruction = multiple(32);

// SDIV / UDIV by the quotient's magnitude.
constexpr unsigned divide(std::uint32_t quotientMagnitude) {
    unsigned bits = 0;
    for (std::uint32_t q = quotientMagnitude; q != 0; q >>= 1) ++bits;
    const unsigned cycles = kDivideMinimum + (bits + kDivideBitsPerCycle - 1) / kDivideBitsPerCycle;
    return cycles > kDivideMaximum ? kDivideMaximum : cycles;
}

}  // namespace sim::cycles
