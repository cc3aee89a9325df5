/*
 * Executes one decoded data-processing instruction per handler call: it reads source registers
 * from Core through the indices in Instruction, computes, writes the destination and returns the
 * address to run next. Most return next(in), while the two PC forms return a branch target
 * instead. Operation and operand form are template parameters, so if constexpr leaves just the
 * chosen path in each instantiation. The handlers are linked through the status bits in Core:
 * additions with carry consume C, saturation sets Q without clearing it, and signed and unsigned
 * parallel operations leave GE bits for SEL to pick bytes by.
 */
#pragma once
// The data-processing handlers (templates per form), for the factories in exec_data.cpp and for
// the run loop, which inlines the common ones.
#include <bit>
#include <cstdint>

#include "sim/core/alu.h"
#include "sim/core/core.h"
#include "sim/core/exec.h"

namespace sim::exec {

// The four tests compute a result for the flags alone, so their rd is not touched.
constexpr bool writesResult(DpOp op) {
    return op != DpOp::Tst && op != DpOp::Teq && op != DpOp::Cmp && op != DpOp::Cmn;
}
// Decides where the value and flags come from: these operations take value, C and V from alu::Sum,
// while the logical ones take C from the shifter and leave V as it was.
constexpr bool isArithmetic(DpOp op) {
    return op == DpOp::Add || op == DpOp::Adc || op == DpOp::Sub || op == DpOp::Sbc || op == DpOp::Rsb ||
           op == DpOp::Cmp || op == DpOp::Cmn;
}

// Forms the second operand, then the result, then writes rd and finally the flags. Sources are
// read before rd is written, so rd may be the same register as rn or rm.
template <DpOp Op, bool S, Operand K, bool ToSp, unsigned Type = alu::Lsl>
std::uint32_t dataProcessingHandler(Core& core, const Instruction& in) {
    // Starts as the current C, so an operand form that yields no carry of its own writes C back
    // unchanged when S is set.
    bool carry = core.c;
    std::uint32_t operand;
    if constexpr (K == Operand::Imm) {
        operand = in.imm;
    } else if constexpr (K == Operand::ImmCarry) {
        operand = in.imm;
        // An immediate is not shifted here; amount holds the carry its encoding produces, as zero
        // or nonzero.
        carry = in.amount != 0;
    } else if constexpr (K == Operand::Reg) {
        operand = core.r[in.rm];
    } else if constexpr (K == Operand::ShiftedReg) {
        operand = alu::shiftImmediateC<Type>(core.r[in.rm], in.amount, carry);
    } else {
        // Just the low byte of Ra counts as the shift amount: 0x120 shifts by 0x20, that is 32.
        operand = alu::shiftByRegisterC(core.r[in.rm], in.shift, core.r[in.ra] & 0xFF, carry);
    }
    const std::uint32_t a = core.r[in.rn];
    std::uint32_t result = 0;
    alu::Sum sum{};
    if constexpr (Op == DpOp::And || Op == DpOp::Tst) result = a & operand;
    if constexpr (Op == DpOp::Bic) result = a & ~operand;
    if constexpr (Op == DpOp::Orr) result = a | operand;
    if constexpr (Op == DpOp::Orn) result = a | ~operand;
    if constexpr (Op == DpOp::Eor || Op == DpOp::Teq) result = a ^ operand;
    if constexpr (Op == DpOp::Mov) result = operand;
    if constexpr (Op == DpOp::Mvn) result = ~operand;
    if constexpr (Op == DpOp::Add || Op == DpOp::Cmn) sum = alu::add(a, operand);
    // Takes core.c and not the local carry, which the shifter may already have replaced; the
    // addition needs the flag from before this instruction.
    if constexpr (Op == DpOp::Adc) sum = alu::addWithCarry(a, operand, core.c);
    if constexpr (Op == DpOp::Sub || Op == DpOp::Cmp) sum = alu::subtract(a, operand);
    // a - b - !C is the same as a + ~b + C. With a = 5, b = 3 and C set: 5 + 0xFFFFFFFC + 1 gives
    // 2 with a carry out, which means no borrow.
    if constexpr (Op == DpOp::Sbc) sum = alu::addWithCarry(a, ~operand, core.c);
    // Operand minus a, as operand + ~a + 1. With a = 1 and operand 0: 0xFFFFFFFE + 0 + 1 gives
    // 0xFFFFFFFF and no carry, so C reports a borrow.
    if constexpr (Op == DpOp::Rsb) sum = alu::addWithCarry(~a, operand, true);
    if constexpr (isArithmetic(Op)) result = sum.value;
    // SP stays word-aligned: 0x20001003 is stored as 0x20001000. The flags below still come from
    // the unmasked result.
    if constexpr (writesResult(Op)) core.r[in.rd] = ToSp ? result & ~3u : result;
    if constexpr (S) {
        core.setNZ(result);
        if constexpr (isArithmetic(Op)) {
            core.c = sum.carry;
            core.v = sum.overflow;
        } else {
            core.c = carry;
        }
    }
    return next(in);
}
// Replaces the top halfword and keeps the bottom one, so 0x00001234 with an immediate of 0x2000
// becomes 0x20001234.
inline std::uint32_t moveTopHandler(Core& core, const Instruction& in) {
    core.r[in.rd] = (core.r[in.rd] & 0xFFFF) | (in.imm << 16);
    return next(in);
}

// Returning the sum instead of next(in) is what makes the branch. Bit 0 is cleared because
// instruction addresses are halfword-aligned; flags are unaffected.
inline std::uint32_t addPcHandler(Core& core, const Instruction& in) { return (core.r[kPc] + core.r[in.rm]) & ~1u; }

inline std::uint32_t movPcHandler(Core& core, const Instruction& in) { return core.r[in.rm] & ~1u; }

// The field's lowest bit is in amount and its width in imm. The extracting forms shift the field
// down to bit 0, the inserting ones keep the bits of rd around it.
template <BitField Op>
std::uint32_t bitFieldHandler(Core& core, const Instruction& in) {
    const unsigned lsb = in.amount, width = in.imm;
    // Shifting a 32-bit value by 32 is undefined in C++, so a full-width field gets its mask
    // directly; width 8 gives 0xFF.
    const std::uint32_t mask = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    std::uint32_t& rd = core.r[in.rd];
    if constexpr (Op == BitField::Bfi) {
        // With lsb 8 and width 8, rd 0x11223344 and Rn 0xAB give 0x1122AB44.
        rd = (rd & ~(mask << lsb)) | ((core.r[in.rn] & mask) << lsb);
    } else if constexpr (Op == BitField::Bfc) {
        rd &= ~(mask << lsb);
    } else if constexpr (Op == BitField::Ubfx) {
        rd = (core.r[in.rn] >> lsb) & mask;
    } else {
        rd = alu::signExtend((core.r[in.rn] >> lsb) & mask, width);
    }
    return next(in);
}

template <Saturate Op>
std::uint32_t saturateHandler(Core& core, const Instruction& in) {
    bool saturated = false;
    const unsigned to = in.imm;
    if constexpr (Op == Saturate::Ssat || Op == Saturate::Usat) {
        // The shifted operand is taken as signed for both forms, so USAT turns a negative value
        // into 0.
        const auto value = static_cast<std::int32_t>(alu::shift(core.r[in.rm], in.shift, in.amount, core.c));
        const std::int64_t result = Op == Saturate::Ssat ? alu::signedSaturate(value, to, saturated)
                                                         : alu::unsignedSaturate(value, to, saturated);
        core.r[in.rd] = static_cast<std::uint32_t>(result);
    } else {
        const std::uint32_t value = core.r[in.rm];
        std::uint32_t result = 0;
        for (unsigned half = 0; half < 2; ++half) {
            // Each halfword is clamped alone. USAT16 to 8 bits on 0x0180FFFF: the bottom is -1 and
            // becomes 0, the top is 384 and becomes 255, giving 0x00FF0000.
            const auto part = static_cast<std::int16_t>(value >> (16 * half));
            bool s = false;
            const std::int64_t r =
                Op == Saturate::Ssat16 ? alu::signedSaturate(part, to, s) : alu::unsignedSaturate(part, to, s);
            saturated = saturated || s;
            result |= (static_cast<std::uint32_t>(r) & 0xFFFF) << (16 * half);
        }
        core.r[in.rd] = result;
    }
    // Q is sticky: an operation that did not saturate must not clear it.
    if (saturated) core.q = true;
    return next(in);
}

template <Extend Op, bool Add>
std::uint32_t extendHandler(Core& core, const Instruction& in) {
    const std::uint32_t rotated = std::rotr(core.r[in.rm], in.amount);
    const std::uint32_t base = Add ? core.r[in.rn] : 0;
    std::uint32_t result;
    if constexpr (Op == Extend::Sxtb) {
        result = base + alu::signExtend(rotated & 0xFF, 8);
    } else if constexpr (Op == Extend::Sxth) {
        result = base + alu::signExtend(rotated & 0xFFFF, 16);
    } else if constexpr (Op == Extend::Uxtb) {
        result = base + (rotated & 0xFF);
    } else if constexpr (Op == Extend::Uxth) {
        result = base + (rotated & 0xFFFF);
    } else {
        // The two bytes 0 and 2, each extended to a halfword and added to a halfword of Rn.
        const bool isSigned = Op == Extend::Sxtb16;
        const auto lane = [&](unsigned shift) {
            const std::uint32_t byte = (rotated >> shift) & 0xFF;
            const std::uint32_t extended = isSigned ? alu::signExtend(byte, 8) : byte;
            // The mask stops a carry from the bottom lane reaching the top one: base 0x0001FFFF
            // plus unsigned bytes 1 and 2 gives 0x00030000.
            return ((base >> shift) + extended) & 0xFFFF;
        };
        result = lane(0) | (lane(16) << 16);
    }
    core.r[in.rd] = result;
    return next(in);
}

template <Misc Op>
std::uint32_t miscHandler(Core& core, const Instruction& in) {
    const std::uint32_t m = core.r[in.rm];
    std::uint32_t result;
    if constexpr (Op == Misc::Rev) {
        result = __builtin_bswap32(m);
    } else if constexpr (Op == Misc::Rev16) {
        // Swaps the bytes inside each halfword: 0x11223344 becomes 0x22114433.
        result = ((m & 0x00FF00FFu) << 8) | ((m >> 8) & 0x00FF00FFu);
    } else if constexpr (Op == Misc::Revsh) {
        // Swaps the low two bytes, then extends from bit 15: 0x0180 becomes 0x8001 and then
        // 0xFFFF8001.
        result = alu::signExtend(((m & 0xFF) << 8) | ((m >> 8) & 0xFF), 16);
    } else if constexpr (Op == Misc::Rbit) {
        result = 0;
        for (unsigned i = 0; i < 32; ++i)
            if ((m >> i) & 1) result |= 1u << (31 - i);
    } else if constexpr (Op == Misc::Clz) {
        // std::countl_zero is defined for zero and returns 32, so no special case is needed.
        result = static_cast<std::uint32_t>(std::countl_zero(m));
    } else {  // SEL: each byte from Rn where its GE bit is set, else from Rm
        const std::uint32_t n = core.r[in.rn];
        result = 0;
        for (unsigned i = 0; i < 4; ++i) {
            const std::uint32_t lane = 0xFFu << (8 * i);
            result |= ((core.ge >> i) & 1 ? n : m) & lane;
        }
    }
    core.r[in.rd] = result;
    return next(in);
}

template <bool Top>
std::uint32_t packHandler(Core& core, const Instruction& in) {
    const std::uint32_t shifted = alu::shift(core.r[in.rm], in.shift, in.amount, core.c);
    const std::uint32_t n = core.r[in.rn];
    // With n 0x11112222 and a shifted operand of 0x33334444, Top gives 0x11114444 and the other
    // form 0x33332222.
    core.r[in.rd] = Top ? (n & 0xFFFF0000u) | (shifted & 0xFFFF) : (n & 0xFFFF) | (shifted & 0xFFFF0000u);
    return next(in);
}

// One lane of a parallel operation: its result (already truncated to the lane) and GE bits.
template <ParallelPrefix P>
std::int32_t parallelLane(std::int32_t a, std::int32_t b, bool subtract, unsigned bits, unsigned& geBits,
                          unsigned geCount) {
    // Lanes are at most 16 bits wide, so 32 bits hold the exact sum or difference. The GE tests,
    // the clamping and the halving all depend on that extra range.
    const std::int32_t sum = subtract ? a - b : a + b;
    const std::uint32_t laneMask = bits == 16 ? 0xFFFFu : 0xFFu;
    // Needed by the saturating helpers but not passed on, so parallel saturation leaves Q alone.
    bool saturated = false;
    if constexpr (P == ParallelPrefix::S) {
        // GE follows the exact sum, not the truncated lane: 127 + 1 is 128 and sets GE although
        // the stored byte 0x80 is negative.
        if (sum >= 0) geBits |= (1u << geCount) - 1;
        return sum;
    } else if constexpr (P == ParallelPrefix::U) {
        // Unsigned: GE on a carry out of the addition, or no borrow of the subtraction.
        if (subtract ? sum >= 0 : sum >= static_cast<std::int32_t>(laneMask + 1)) geBits |= (1u << geCount) - 1;
        return sum;
    } else if constexpr (P == ParallelPrefix::Q) {
        return static_cast<std::int32_t>(alu::signedSaturate(sum, bits, saturated));
    } else if constexpr (P == ParallelPrefix::Uq) {
        return static_cast<std::int32_t>(alu::unsignedSaturate(sum, bits, saturated));
    } else {  // halving
        // Halving the exact sum keeps its carry: unsigned 255 + 255 is 510, which halves to 255.
        return sum >> 1;
    }
}

template <ParallelPrefix P, ParallelOp Op>
std::uint32_t parallelHandler(Core& core, const Instruction& in) {
    constexpr bool isSigned = P == ParallelPrefix::S || P == ParallelPrefix::Q || P == ParallelPrefix::Sh;
    constexpr bool setsGe = P == ParallelPrefix::S || P == ParallelPrefix::U;
    const std::uint32_t n = core.r[in.rn], m = core.r[in.rm];
    const auto lane = [&](std::uint32_t value, unsigned index, unsigned bits) -> std::int32_t {
        const std::uint32_t raw = (value >> (index * bits)) & (bits == 16 ? 0xFFFFu : 0xFFu);
        return isSigned ? static_cast<std::int32_t>(alu::signExtend(raw, bits)) : static_cast<std::int32_t>(raw);
    };
    std::uint32_t result = 0;
    unsigned ge = 0;
    // Masks before placing the lane, since a negative or carrying value has bits above it that
    // would spill into its neighbours.
    const auto put = [&](std::int32_t value, unsigned index, unsigned bits) {
        const std::uint32_t mask = bits == 16 ? 0xFFFFu : 0xFFu;
        result |= (static_cast<std::uint32_t>(value) & mask) << (index * bits);
    };
    if constexpr (Op == ParallelOp::Add8 || Op == ParallelOp::Sub8) {
        for (unsigned i = 0; i < 4; ++i) {
            unsigned g = 0;
            put(parallelLane<P>(lane(n, i, 8), lane(m, i, 8), Op == ParallelOp::Sub8, 8, g, 1), i, 8);
            ge |= g << i;
        }
    } else if constexpr (Op == ParallelOp::Add16 || Op == ParallelOp::Sub16) {
        for (unsigned i = 0; i < 2; ++i) {
            unsigned g = 0;
            put(parallelLane<P>(lane(n, i, 16), lane(m, i, 16), Op == ParallelOp::Sub16, 16, g, 2), i, 16);
            // A halfword owns two GE bits, so lane 1 fills bits 2 and 3, and SEL then selects both
            // of its bytes together.
            ge |= g << (2 * i);
        }
    } else {
        // ASX: the bottom halfword subtracts Rm's top from Rn's bottom, the top adds Rm's bottom
        // to Rn's top; SAX the other way round.
        constexpr bool exchangeAdd = Op == ParallelOp::Asx;
        unsigned g0 = 0, g1 = 0;
        put(parallelLane<P>(lane(n, 0, 16), lane(m, 1, 16), exchangeAdd, 16, g0, 2), 0, 16);
        put(parallelLane<P>(lane(n, 1, 16), lane(m, 0, 16), !exchangeAdd, 16, g1, 2), 1, 16);
        ge = g0 | (g1 << 2);
    }
    core.r[in.rd] = result;
    // Saturating and halving forms leave the GE bits of an earlier operation in place.
    if constexpr (setsGe) core.ge = ge;
    return next(in);
}

template <SaturatingOp Op>
std::uint32_t saturatingHandler(Core& core, const Instruction& in) {
    // QADD Rd, Rm, Rn: Rm + Rn; QDADD: Rm + 2 * Rn, doubled with saturation; QSUB, QDSUB likewise.
    const auto m = static_cast<std::int64_t>(static_cast<std::int32_t>(core.r[in.rm]));
    auto n = static_cast<std::int64_t>(static_cast<std::int32_t>(core.r[in.rn]));
    bool s1 = false, s2 = false;
    // The doubling saturates separately and has its own flag. Rn 0x40000000 doubles to 0x7FFFFFFF
    // and sets Q, even when adding Rm = -1 brings the final value back into range.
    if constexpr (Op == SaturatingOp::Qdadd || Op == SaturatingOp::Qdsub) n = alu::signedSaturate(2 * n, 32, s1);
    const std::int64_t value = (Op == SaturatingOp::Qadd || Op == SaturatingOp::Qdadd) ? m + n : m - n;
    core.r[in.rd] = static_cast<std::uint32_t>(alu::signedSaturate(value, 32, s2));
    if (s1 || s2) core.q = true;
    return next(in);
}

template <bool Accumulate>
std::uint32_t sadHandler(Core& core, const Instruction& in) {
    const std::uint32_t n = core.r[in.rn], m = core.r[in.rm];
    std::uint32_t sum = Accumulate ? core.r[in.ra] : 0;
    for (unsigned i = 0; i < 4; ++i) {
        const auto a = static_cast<std::int32_t>((n >> (8 * i)) & 0xFF);
        const auto b = static_cast<std::int32_t>((m >> (8 * i)) & 0xFF);
        // Signed copies of the bytes let the larger be found without wrapping: 3 and 5 add 2. The
        // running sum itself wraps modulo 2^32.
        sum += static_cast<std::uint32_t>(a > b ? a - b : b - a);
    }
    core.r[in.rd] = sum;
    return next(in);
}

}  // namespace sim::exec
