/*
 * Computes products, sums of products and quotients from the core's registers. One handler
 * template holds all the arithmetic, and if constexpr leaves just the chosen operation's branch in
 * each instance. Most signed work is done in 64 bits, so that the product is exact before it is
 * cut down, shifted or checked for overflow; 64-bit accumulators are joined from two registers and
 * split again by small helpers. Apart from registers, a handler may change the N and Z flags, the
 * Q flag or, for a division, the cycle count.
 */
#pragma once
// The multiply and divide handlers (templates per form), for the factories in exec_multiply.cpp
// and for the run loop, which inlines the common ones.
#include <cstdint>

#include "board/regs/scb.h"
#include "sim/core/alu.h"
#include "sim/core/core.h"
#include "sim/core/exec.h"
#include "sim/time/cycle_model.h"

namespace sim::exec {

// Sign-extends, so that 0xFFFFFFFF becomes -1 and a product of two such values cannot overflow.
inline std::int64_t signedOf(std::uint32_t value) { return static_cast<std::int32_t>(value); }
// The chosen 16 bits as a signed number: for 0x8000FFFF the top half is -32768 and the bottom half
// is -1.
inline std::int32_t half(std::uint32_t value, bool top) { return static_cast<std::int16_t>(top ? value >> 16 : value); }

inline void setLong(Core& core, const Instruction& in, std::uint64_t value) {
    core.r[in.ra] = static_cast<std::uint32_t>(value);        // RdLo
    core.r[in.rd] = static_cast<std::uint32_t>(value >> 32);  // RdHi
}
// Reads the same register pair that setLong writes. Callers pass the finished sum to setLong, so
// both halves are read before either changes.
inline std::uint64_t longAccumulator(const Core& core, const Instruction& in) {
    return (std::uint64_t{core.r[in.rd]} << 32) | core.r[in.ra];
}

template <MulOp Op, bool S>
std::uint32_t multiplyHandler(Core& core, const Instruction& in) {
    // Copied first, so that a destination which is also an operand does no harm.
    const std::uint32_t n = core.r[in.rn], m = core.r[in.rm];
    const bool x = in.flags & Instruction::kFlagX, y = in.flags & Instruction::kFlagY;
    if constexpr (Op == MulOp::Mul) {
        // The low 32 bits are the same for signed and unsigned operands, so one form serves both.
        const std::uint32_t result = n * m;
        core.r[in.rd] = result;
        if constexpr (S) {
            core.setNZ(result);
        }
    } else if constexpr (Op == MulOp::Mla) {
        core.r[in.rd] = n * m + core.r[in.ra];
    } else if constexpr (Op == MulOp::Mls) {
        core.r[in.rd] = core.r[in.ra] - n * m;
    } else if constexpr (Op == MulOp::Smull) {
        setLong(core, in, static_cast<std::uint64_t>(signedOf(n) * signedOf(m)));
    } else if constexpr (Op == MulOp::Umull) {
        setLong(core, in, std::uint64_t{n} * m);
    } else if constexpr (Op == MulOp::Smlal) {
        // Added as unsigned, so the sum wraps modulo 2^64 instead of being a signed overflow,
        // which C++ leaves undefined.
        setLong(core, in, longAccumulator(core, in) + static_cast<std::uint64_t>(signedOf(n) * signedOf(m)));
    } else if constexpr (Op == MulOp::Umlal) {
        setLong(core, in, longAccumulator(core, in) + std::uint64_t{n} * m);
    } else if constexpr (Op == MulOp::Umaal) {
        // Cannot overflow: the largest case, (2^32 - 1)^2 + 2 * (2^32 - 1), is exactly 2^64 - 1.
        setLong(core, in, std::uint64_t{n} * m + core.r[in.ra] + core.r[in.rd]);
    } else if constexpr (Op == MulOp::Smulxy || Op == MulOp::Smlaxy) {
        const std::int64_t product = std::int64_t{half(n, x)} * half(m, y);
        if constexpr (Op == MulOp::Smulxy) {
            core.r[in.rd] = static_cast<std::uint32_t>(product);
        } else {
            const std::int64_t result = product + signedOf(core.r[in.ra]);
            core.r[in.rd] = static_cast<std::uint32_t>(result);
            // The result wraps and is not saturated; Q only records that it did not fit. It is set
            // here and never cleared, so it stays set over later instructions.
            if (result != static_cast<std::int32_t>(result)) core.q = true;
        }
    } else if constexpr (Op == MulOp::Smulwy || Op == MulOp::Smlawy) {
        // Drops the low 16 bits of a 48-bit product, rounding down: a product of -1 gives -1, not
        // 0.
        const std::int64_t product = (signedOf(n) * half(m, y)) >> 16;
        if constexpr (Op == MulOp::Smulwy) {
            core.r[in.rd] = static_cast<std::uint32_t>(product);
        } else {
            const std::int64_t result = product + signedOf(core.r[in.ra]);
            core.r[in.rd] = static_cast<std::uint32_t>(result);
            if (result != static_cast<std::int32_t>(result)) core.q = true;
        }
    } else if constexpr (Op == MulOp::Smlad || Op == MulOp::Smuad || Op == MulOp::Smlsd || Op == MulOp::Smusd) {
        // With the X flag the halves of m are swapped, so each half of n meets the opposite half
        // of m.
        const std::uint32_t operand = x ? (m >> 16) | (m << 16) : m;
        const std::int64_t low = std::int64_t{half(n, false)} * half(operand, false);
        const std::int64_t high = std::int64_t{half(n, true)} * half(operand, true);
        constexpr bool subtract = Op == MulOp::Smlsd || Op == MulOp::Smusd;
        constexpr bool accumulate = Op == MulOp::Smlad || Op == MulOp::Smlsd;
        std::int64_t result = subtract ? low - high : low + high;
        if constexpr (accumulate) result += signedOf(core.r[in.ra]);
        core.r[in.rd] = static_cast<std::uint32_t>(result);
        // Even without an accumulator the sum can overflow: with all four halves 0x8000 it is 2^30
        // + 2^30 = 2^31, which is stored as 0x80000000 and sets Q.
        if (result != static_cast<std::int32_t>(result)) core.q = true;
    } else if constexpr (Op == MulOp::Smmul || Op == MulOp::Smmla || Op == MulOp::Smmls) {
        std::int64_t result = signedOf(n) * signedOf(m);
        if constexpr (Op == MulOp::Smmla)
            result = static_cast<std::int64_t>((static_cast<std::uint64_t>(signedOf(core.r[in.ra])) << 32) +
                                               static_cast<std::uint64_t>(result));
        if constexpr (Op == MulOp::Smmls)
            result = static_cast<std::int64_t>((static_cast<std::uint64_t>(signedOf(core.r[in.ra])) << 32) -
                                               static_cast<std::uint64_t>(result));
        std::uint64_t bits = static_cast<std::uint64_t>(result);
        // Adds half of the part about to be dropped: 0x180000000 gives 2 when rounded and 1 when
        // cut.
        if (x) bits += 0x80000000u;  // rounded
        core.r[in.rd] = static_cast<std::uint32_t>(bits >> 32);
    } else if constexpr (Op == MulOp::Smlalxy) {
        const std::int64_t product = std::int64_t{half(n, x)} * half(m, y);
        setLong(core, in, longAccumulator(core, in) + static_cast<std::uint64_t>(product));
    } else if constexpr (Op == MulOp::Smlald || Op == MulOp::Smlsld) {
        const std::uint32_t operand = x ? (m >> 16) | (m << 16) : m;
        const std::int64_t low = std::int64_t{half(n, false)} * half(operand, false);
        const std::int64_t high = std::int64_t{half(n, true)} * half(operand, true);
        const std::int64_t sum = Op == MulOp::Smlald ? low + high : low - high;
        setLong(core, in, longAccumulator(core, in) + static_cast<std::uint64_t>(sum));
    } else if constexpr (Op == MulOp::Sdiv || Op == MulOp::Udiv) {
        std::uint32_t quotient = 0;
        std::uint32_t magnitude = 0;
        if (m == 0) {
            // Without the trap, a division by zero gives 0 and is timed as a quotient of 0.
            if (core.divideTrap) core.abort({"division by zero with CCR.DIV_0_TRP set", CFSR_DIVBYZERO, {}});
        } else if constexpr (Op == MulOp::Udiv) {
            quotient = n / m;
            magnitude = quotient;
        } else if (n == 0x80000000u && m == 0xFFFFFFFFu) {
            quotient = 0x80000000u;  // the one overflow: -2^31 / -1
            magnitude = quotient;
        } else {
            // Truncates toward zero, as C++ does: -7 / 2 gives -3, with a magnitude of 3 for the
            // timing.
            const std::int32_t q = static_cast<std::int32_t>(n) / static_cast<std::int32_t>(m);
            quotient = static_cast<std::uint32_t>(q);
            magnitude = q < 0 ? 0u - quotient : quotient;
        }
        core.r[in.rd] = quotient;
        // Adds only what exceeds kDivideMinimum, which counts as already charged, so the time
        // grows with the size of the quotient and not its sign.
        core.cycles += cycles::divide(magnitude) - cycles::kDivideMinimum;
    }
    return next(in);
}

}  // namespace sim::exec
