/*
 * Executes the floating-point instructions on Core's S registers, held as raw 32-bit patterns, and
 * on FPSCR. Each handler calls fpUse before it touches that state, then does its work and returns
 * next(in). Arithmetic hands fpscr to the fp helpers, which take their modes from it and record
 * exceptions in it. Loads and stores check alignment before the first access and end through
 * fpUnaligned if it fails; comparison flags stay in FPSCR until a move copies them to the core.
 */
#pragma once
// The floating-point handlers (templates per form), for the factories in exec_fp.cpp and for the
// run loop, which inlines the common ones.
#include <bit>
#include <cstdint>
#include <cstdio>

#include "board/regs/scb.h"
#include "sim/core/core.h"
#include "sim/core/exec.h"
#include "sim/core/fp_math.h"

namespace sim::exec {

template <FpOp Op>
std::uint32_t fpArithmeticHandler(Core& core, const Instruction& in) {
    // Comes before any read of s or fpscr, because opening a new FP context can change them.
    core.fpUse();
    std::uint32_t& fpscr = core.fpscr;
    auto& s = core.s;
    const std::uint32_t d = s[in.rd], n = s[in.rn], m = s[in.rm];
    std::uint32_t result = d;
    if constexpr (Op == FpOp::Vadd) result = fp::add(n, m, fpscr);
    if constexpr (Op == FpOp::Vsub) result = fp::sub(n, m, fpscr);
    if constexpr (Op == FpOp::Vmul) result = fp::mul(n, m, fpscr);
    if constexpr (Op == FpOp::Vnmul) result = fp::negate(fp::mul(n, m, fpscr));
    if constexpr (Op == FpOp::Vdiv) result = fp::div(n, m, fpscr);
    // The product is a finished single-precision value before the addition, so this rounds twice;
    // the Vfma family goes through mulAdd in one step.
    if constexpr (Op == FpOp::Vmla) result = fp::add(d, fp::mul(n, m, fpscr), fpscr);
    if constexpr (Op == FpOp::Vmls) result = fp::add(d, fp::negate(fp::mul(n, m, fpscr)), fpscr);
    // Computes -d - n * m by negating the inputs. Negating the final sum would differ: for d = 1
    // and a product of -1, -1 + 1 rounds to +0 in the nearest mode, while -(1 - 1) is -0.
    if constexpr (Op == FpOp::Vnmla) result = fp::add(fp::negate(d), fp::negate(fp::mul(n, m, fpscr)), fpscr);
    if constexpr (Op == FpOp::Vnmls) result = fp::add(fp::negate(d), fp::mul(n, m, fpscr), fpscr);
    if constexpr (Op == FpOp::Vfma) result = fp::mulAdd(d, n, m, fpscr);
    if constexpr (Op == FpOp::Vfms) result = fp::mulAdd(d, fp::negate(n), m, fpscr);
    if constexpr (Op == FpOp::Vfnma) result = fp::mulAdd(fp::negate(d), fp::negate(n), m, fpscr);
    if constexpr (Op == FpOp::Vfnms) result = fp::mulAdd(fp::negate(d), n, m, fpscr);
    if constexpr (Op == FpOp::VmovImm) result = in.imm;
    if constexpr (Op == FpOp::VmovReg) result = m;
    if constexpr (Op == FpOp::Vabs) result = fp::absolute(m);
    if constexpr (Op == FpOp::Vneg) result = fp::negate(m);
    if constexpr (Op == FpOp::Vsqrt) result = fp::sqrt(m, fpscr);
    if constexpr (Op == FpOp::Vcmp || Op == FpOp::Vcmpe || Op == FpOp::VcmpZero || Op == FpOp::VcmpeZero) {
        constexpr bool signalling = Op == FpOp::Vcmpe || Op == FpOp::VcmpeZero;
        constexpr bool withZero = Op == FpOp::VcmpZero || Op == FpOp::VcmpeZero;
        const std::uint32_t flags = fp::compare(d, withZero ? 0 : m, signalling, fpscr);
        // Runs after compare, so exception bits it has just recorded are kept and just the four
        // flag bits are replaced.
        fpscr = (fpscr & ~(0xFu << fp::kFlagsShift)) | (flags << fp::kFlagsShift);
    }
    if constexpr (Op == FpOp::VcvtF16Bottom) result = fp::fromHalf(static_cast<std::uint16_t>(m), fpscr);
    if constexpr (Op == FpOp::VcvtF16Top) result = fp::fromHalf(static_cast<std::uint16_t>(m >> 16), fpscr);
    // The other half of Sd survives: 1.0 is 0x3C00 as a half, so 0xAAAABBBB becomes 0xAAAA3C00
    // here and 0x3C00BBBB in the top form.
    if constexpr (Op == FpOp::VcvtToF16Bottom) result = (d & 0xFFFF0000u) | fp::toHalf(m, fpscr);
    if constexpr (Op == FpOp::VcvtToF16Top) result = (d & 0xFFFFu) | (std::uint32_t{fp::toHalf(m, fpscr)} << 16);
    const bool isSigned = in.flags & Instruction::kFlagX;
    if constexpr (Op == FpOp::VcvtToInt || Op == FpOp::VcvtToIntRounded)
        result = fp::toFixed(m, 32, 0, !isSigned, Op == FpOp::VcvtToInt, fpscr);
    if constexpr (Op == FpOp::VcvtFromInt) result = fp::fromFixed(m, 32, 0, !isSigned, false, fpscr);
    if constexpr (Op == FpOp::VcvtToFixed || Op == FpOp::VcvtFromFixed) {
        const unsigned size = (in.flags & Instruction::kFlagY) ? 16 : 32;
        if constexpr (Op == FpOp::VcvtToFixed) {
            // Fixed-point forms convert in place, so the source is d and not m; imm is the number
            // of fraction bits. With 8 of them, 1.5 becomes 384.
            result = fp::toFixed(d, size, in.imm, !isSigned, true, fpscr);
        } else {
            result = fp::fromFixed(d, size, in.imm, !isSigned, true, fpscr);
        }
    }
    if constexpr (Op != FpOp::Vcmp && Op != FpOp::Vcmpe && Op != FpOp::VcmpZero && Op != FpOp::VcmpeZero)
        s[in.rd] = result;
    return next(in);
}

// Kept out of line so that the formatting does not burden the handlers inlined in the run loop.
// Callers rely on it not returning.
[[noreturn, gnu::noinline, gnu::cold]] inline void fpUnaligned(Core& core, const char* name, std::uint32_t address) {
    char text[80];
    std::snprintf(text, sizeof text, "unaligned %s at 0x%08X", name, address);
    core.abort({text, CFSR_UNALIGNED, {}});
}

template <bool Load, bool DoubleWord>
std::uint32_t fpLoadStoreHandler(Core& core, const Instruction& in) {
    core.fpUse();
    // With kFlagIndex, imm is already the whole address. Otherwise the sum wraps, so an imm of
    // 0xFFFFFFFC means Rn - 4.
    const std::uint32_t address = (in.flags & Instruction::kFlagIndex) ? in.imm : core.r[in.rn] + in.imm;
    if (address & 3) fpUnaligned(core, Load ? "VLDR" : "VSTR", address);
    constexpr unsigned kWords = DoubleWord ? 2 : 1;
    if constexpr (Load) {
        std::uint32_t words[kWords];
        for (unsigned i = 0; i < kWords; ++i) {
            core.accessLag = kWords - 1 - i;
            words[i] = core.load<4>(address + 4 * i);
        }
        // Registers change after all loads are done, so a fault on the second word leaves both as
        // they were.
        for (unsigned i = 0; i < kWords; ++i) core.s[in.rd + i] = words[i];
    } else {
        for (unsigned i = 0; i < kWords; ++i) {
            core.accessLag = kWords - 1 - i;
            core.store<4>(address + 4 * i, core.s[in.rd + i]);
        }
    }
    core.accessLag = 0;
    return next(in);
}

template <bool Load>
std::uint32_t fpMultipleHandler(Core& core, const Instruction& in) {
    core.fpUse();
    // Here list is a count of consecutive S registers starting at rd, not a bit mask; it must not
    // exceed 32, the size of the load buffer.
    const unsigned words = in.list;
    const bool increment = in.flags & Instruction::kFlagAdd;
    const std::uint32_t base = core.r[in.rn];
    // The lowest address comes first in both directions: three words down from 0x20001000 start at
    // 0x20000FF4.
    const std::uint32_t start = increment ? base : base - 4 * words;
    if (start & 3) {
        const bool stack = in.rn == kSp && (in.flags & Instruction::kFlagWriteBack);
        fpUnaligned(core, Load ? (stack && increment ? "VPOP" : "VLDM") : (stack && !increment ? "VPUSH" : "VSTM"),
                    start);
    }
    if constexpr (Load) {
        std::uint32_t values[32];
        for (unsigned i = 0; i < words; ++i) {
            core.accessLag = words - 1 - i;
            values[i] = core.load<4>(start + 4 * i);
        }
        for (unsigned i = 0; i < words; ++i) core.s[in.rd + i] = values[i];
    } else {
        for (unsigned i = 0; i < words; ++i) {
            core.accessLag = words - 1 - i;
            core.store<4>(start + 4 * i, core.s[in.rd + i]);
        }
    }
    core.accessLag = 0;
    // Last, so a faulting access leaves the base register unchanged.
    if (in.flags & Instruction::kFlagWriteBack) core.r[in.rn] = increment ? base + 4 * words : start;
    return next(in);
}

template <FpMove Move>
std::uint32_t fpMoveHandler(Core& core, const Instruction& in) {
    core.fpUse();
    if constexpr (Move == FpMove::ToCore) core.r[in.rd] = core.s[in.rn];
    if constexpr (Move == FpMove::FromCore) core.s[in.rn] = core.r[in.rd];
    if constexpr (Move == FpMove::PairToCore) {
        core.r[in.rd] = core.s[in.rm];
        core.r[in.ra] = core.s[in.rm + 1];
    }
    if constexpr (Move == FpMove::PairFromCore) {
        core.s[in.rm] = core.r[in.rd];
        core.s[in.rm + 1] = core.r[in.ra];
    }
    if constexpr (Move == FpMove::Vmrs) core.r[in.rd] = core.fpscr;
    // Q is passed along in bit 27 with its current value, because FPSCR supplies just N, Z, C and
    // V.
    if constexpr (Move == FpMove::VmrsFlags) core.setApsrFlags((core.fpscr & 0xF0000000u) | (core.q ? 1u << 27 : 0));
    if constexpr (Move == FpMove::Vmsr) core.fpscr = core.r[in.rd] & fp::kFpscrMask;
    return next(in);
}

}  // namespace sim::exec
