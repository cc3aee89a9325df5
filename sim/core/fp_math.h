#pragma once
// Single-precision arithmetic as the FPv4-SP extension computes it, on the bit patterns of the
// operands: FPSCR's rounding mode, flush-to-zero and default-NaN modes, its cumulative exception
// flags, NaN propagation (the first signalling NaN, else the first quiet one), and tininess
// detected before rounding. Every result is exact: the operations are computed on integers and
// rounded once. The common case (normal operands and result, round to nearest) is computed in
// the host's single precision, which gives the same bits.
#include <bit>
#include <cmath>
#include <cstdint>

namespace sim::fp {

// FPSCR fields.
inline constexpr std::uint32_t kIoc = 1u << 0;  // invalid operation
inline constexpr std::uint32_t kDzc = 1u << 1;  // division by zero
inline constexpr std::uint32_t kOfc = 1u << 2;  // overflow
inline constexpr std::uint32_t kUfc = 1u << 3;  // underflow
inline constexpr std::uint32_t kIxc = 1u << 4;  // inexact
inline constexpr std::uint32_t kIdc = 1u << 7;  // input denormal
inline constexpr unsigned kRModeShift = 22;
inline constexpr std::uint32_t kRModeMask = 3u << kRModeShift;
inline constexpr std::uint32_t kFz = 1u << 24;
inline constexpr std::uint32_t kDn = 1u << 25;
inline constexpr std::uint32_t kAhp = 1u << 26;
inline constexpr std::uint32_t kFlagsShift = 28;  // N Z C V of VCMP
inline constexpr std::uint32_t kFpscrMask = 0xF7C0009F;
// FPDSCR's fields copied into FPSCR for a new FP context: AHP, DN, FZ, RMode.
inline constexpr std::uint32_t kDefaultsMask = 0x07C00000;
enum RoundingMode : unsigned { kNearest = 0, kPlusInfinity = 1, kMinusInfinity = 2, kZero = 3 };

inline constexpr std::uint32_t kDefaultNan = 0x7FC00000;
inline constexpr std::uint32_t kSignBit = 0x80000000;

inline float asFloat(std::uint32_t bits) { return std::bit_cast<float>(bits); }
inline std::uint32_t asBits(float value) { return std::bit_cast<std::uint32_t>(value); }

// Neither zero, denormal, infinite nor NaN.
inline bool normal(std::uint32_t bits) {
    const std::uint32_t exponent = (bits >> 23) & 0xFF;
    return exponent != 0 && exponent != 0xFF;
}

// A result the host's arithmetic gives as ours does: normal, and above the smallest normal
// exponent, where a result tiny before rounding may have been rounded up (the host detects
// tininess after rounding, and would miss the underflow).
inline bool plainResult(std::uint32_t bits) {
    const std::uint32_t exponent = (bits >> 23) & 0xFF;
    return exponent > 1 && exponent != 0xFF;
}
inline bool nearest(std::uint32_t fpscr) { return (fpscr & kRModeMask) == 0; }

// The operations in full: every operand, mode and flag.
std::uint32_t addInFull(std::uint32_t a, std::uint32_t b, std::uint32_t& fpscr);
std::uint32_t mulInFull(std::uint32_t a, std::uint32_t b, std::uint32_t& fpscr);
std::uint32_t divInFull(std::uint32_t a, std::uint32_t b, std::uint32_t& fpscr);
std::uint32_t sqrtInFull(std::uint32_t a, std::uint32_t& fpscr);
std::uint32_t mulAddInFull(std::uint32_t addend, std::uint32_t a, std::uint32_t b, std::uint32_t& fpscr);

// The common case inline: normal operands and a plain result, rounding to nearest, with the
// inexact flag already set (as it is soon in FP code), so that no error term is needed either:
// the host's correctly rounded single-precision result is the architecture's.
inline bool commonCase(std::uint32_t fpscr) { return (fpscr & (kIxc | kRModeMask)) == kIxc; }

inline std::uint32_t add(std::uint32_t a, std::uint32_t b, std::uint32_t& fpscr) {
    if (commonCase(fpscr) && normal(a) && normal(b)) {
        const std::uint32_t result = asBits(asFloat(a) + asFloat(b));
        if (plainResult(result)) return result;
    }
    return addInFull(a, b, fpscr);
}
std::uint32_t sub(std::uint32_t a, std::uint32_t b, std::uint32_t& fpscr);
inline std::uint32_t mul(std::uint32_t a, std::uint32_t b, std::uint32_t& fpscr) {
    if (commonCase(fpscr) && normal(a) && normal(b)) {
        const std::uint32_t result = asBits(asFloat(a) * asFloat(b));
        if (plainResult(result)) return result;
    }
    return mulInFull(a, b, fpscr);
}
inline std::uint32_t div(std::uint32_t a, std::uint32_t b, std::uint32_t& fpscr) {
    if (commonCase(fpscr) && normal(a) && normal(b)) {
        const std::uint32_t result = asBits(asFloat(a) / asFloat(b));
        if (plainResult(result)) return result;
    }
    return divInFull(a, b, fpscr);
}
// The square root of a positive normal number is normal.
inline std::uint32_t sqrt(std::uint32_t a, std::uint32_t& fpscr) {
    if (commonCase(fpscr) && normal(a) && !(a & kSignBit)) return asBits(std::sqrt(asFloat(a)));
    return sqrtInFull(a, fpscr);
}
#if defined(__x86_64__) && !defined(__FMA__)
// Whether the host has FMA instructions, which the build does not assume.
inline const bool kHostFma = (__builtin_cpu_init(), __builtin_cpu_supports("fma"));
#endif

// c + a * b rounded once: the host's instruction where it has one, else the library's fused
// operation, correctly rounded too.
inline float fused(float a, float b, float c) {
#if defined(__x86_64__) && !defined(__FMA__)
    if (kHostFma) {
        asm("vfmadd231ss %[b], %[a], %[c]" : [c] "+x"(c) : [a] "x"(a), [b] "x"(b));
        return c;
    }
#endif
    return std::fma(a, b, c);
}

// addend + a * b, rounded once.
inline std::uint32_t mulAdd(std::uint32_t addend, std::uint32_t a, std::uint32_t b, std::uint32_t& fpscr) {
    if (commonCase(fpscr) && normal(addend) && normal(a) && normal(b)) {
        const std::uint32_t result = asBits(fused(asFloat(a), asFloat(b), asFloat(addend)));
        if (plainResult(result)) return result;
    }
    return mulAddInFull(addend, a, b, fpscr);
}
// N Z C V (in bits 3:0) of comparing a with b; signalling: any NaN is an invalid operation (VCMPE).
std::uint32_t compare(std::uint32_t a, std::uint32_t b, bool signalling, std::uint32_t& fpscr);

// To a 32-bit integer (or fixed point with fractionBits, of 16 or 32 bits), saturating.
std::uint32_t toFixed(std::uint32_t a, unsigned bits, unsigned fractionBits, bool isUnsigned, bool towardsZero,
                      std::uint32_t& fpscr);
// From a 32-bit (or 16-bit) integer or fixed-point value.
std::uint32_t fromFixed(std::uint32_t value, unsigned bits, unsigned fractionBits, bool isUnsigned, bool nearest,
                        std::uint32_t& fpscr);
std::uint32_t fromHalf(std::uint16_t half, std::uint32_t& fpscr);
std::uint16_t toHalf(std::uint32_t a, std::uint32_t& fpscr);

constexpr std::uint32_t negate(std::uint32_t a) { return a ^ kSignBit; }
constexpr std::uint32_t absolute(std::uint32_t a) { return a & ~kSignBit; }

}  // namespace sim::fp
