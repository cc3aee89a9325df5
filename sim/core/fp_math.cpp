// The exact single-precision operations behind fp_math.h. An operand is unpacked to its class
// and, for a number, an integer significand and a power of two; an operation computes its exact
// result as a wide integer (the bits it cannot keep folded into the lowest one, which is as good
// as the exact value for rounding since there are always more than two bits below the rounding
// point) and Round gives it the precision and the flags FPRound does.
#include "sim/core/fp_math.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace sim::fp {

namespace {

using Wide = unsigned __int128;

enum class Kind { Zero, Number, Infinity, QuietNan, SignallingNan };

struct Unpacked {
    Kind kind;
    bool sign;
    int exponent;  // value = significand * 2^exponent
    std::uint64_t significand;
};

// One floating-point format: single or half precision.
struct Format {
    unsigned exponentBits, fractionBits;
    bool half;  // IEEE or alternative half precision (FPSCR.AHP), never flushed to zero
    int bias() const { return (1 << (exponentBits - 1)) - 1; }
    int minimumExponent() const { return 1 - bias(); }
};
constexpr Format kSingle{8, 23, false};
constexpr Format kHalf{5, 10, true};

bool flushing(std::uint32_t fpscr) { return fpscr & kFz; }

Unpacked unpack(std::uint32_t bits, std::uint32_t& fpscr) {
    const bool sign = bits >> 31;
    const unsigned exponent = (bits >> 23) & 0xFF;
    const std::uint32_t fraction = bits & 0x7FFFFF;
    if (exponent == 0) {
        if (fraction == 0) return {Kind::Zero, sign, 0, 0};
        if (flushing(fpscr)) {
            fpscr |= kIdc;
            return {Kind::Zero, sign, 0, 0};
        }
        return {Kind::Number, sign, -149, fraction};
    }
    if (exponent == 0xFF) {
        if (fraction == 0) return {Kind::Infinity, sign, 0, 0};
        return {fraction & 0x400000 ? Kind::QuietNan : Kind::SignallingNan, sign, 0, 0};
    }
    return {Kind::Number, sign, static_cast<int>(exponent) - 150, fraction | 0x800000};
}

bool isNan(const Unpacked& u) { return u.kind == Kind::QuietNan || u.kind == Kind::SignallingNan; }

std::uint32_t zero(bool sign) { return sign ? kSignBit : 0; }
std::uint32_t infinity(bool sign) { return zero(sign) | 0x7F800000; }
bool roundingTowardsMinus(std::uint32_t fpscr) { return ((fpscr & kRModeMask) >> kRModeShift) == kMinusInfinity; }

// FPProcessNaN: the NaN quietened, or the default NaN.
std::uint32_t processNan(std::uint32_t bits, const Unpacked& u, std::uint32_t& fpscr) {
    if (u.kind == Kind::SignallingNan) fpscr |= kIoc;
    if (fpscr & kDn) return kDefaultNan;
    return bits | 0x400000;
}

// FPProcessNaNs: the first signalling NaN, else the first quiet one; false when neither is a NaN.
bool processNans(std::uint32_t a, const Unpacked& ua, std::uint32_t b, const Unpacked& ub, std::uint32_t& fpscr,
                 std::uint32_t& result) {
    if (ua.kind == Kind::SignallingNan) return result = processNan(a, ua, fpscr), true;
    if (ub.kind == Kind::SignallingNan) return result = processNan(b, ub, fpscr), true;
    if (ua.kind == Kind::QuietNan) return result = processNan(a, ua, fpscr), true;
    if (ub.kind == Kind::QuietNan) return result = processNan(b, ub, fpscr), true;
    return false;
}

unsigned highestBit(Wide value) {
    const auto high = static_cast<std::uint64_t>(value >> 64);
    if (high != 0) return 127 - static_cast<unsigned>(std::countl_zero(high));
    return 63 - static_cast<unsigned>(std::countl_zero(static_cast<std::uint64_t>(value)));
}

// Shifts right, folding the bits shifted out into the lowest bit.
Wide shiftRightJamming(Wide value, unsigned shift) {
    if (shift == 0) return value;
    if (shift >= 128) return value != 0 ? 1 : 0;
    const Wide lost = value & ((Wide{1} << shift) - 1);
    return (value >> shift) | (lost != 0 ? 1 : 0);
}

// FPRound of the non-zero value significand * 2^exponent (significand's lowest bit possibly
// standing for more bits below it) to `format`.
std::uint32_t round(bool sign, int exponent, Wide significand, const Format& format, std::uint32_t& fpscr) {
    const int top = static_cast<int>(highestBit(significand));
    const int valueExponent = exponent + top;  // value = 1.x * 2^valueExponent
    const int minimum = format.minimumExponent();
    const bool half = format.half;
    if (flushing(fpscr) && !half && valueExponent < minimum) {
        fpscr |= kUfc;
        return zero(sign);
    }
    const int lowest = valueExponent < minimum ? minimum - static_cast<int>(format.fractionBits)
                                               : valueExponent - static_cast<int>(format.fractionBits);
    int biased = valueExponent < minimum ? 0 : valueExponent + format.bias();
    // The integer significand and the two facts rounding needs: the first bit below it, any below that.
    std::uint64_t mantissa;
    bool roundBit = false, sticky = false;
    const int drop = lowest - exponent;
    if (drop <= 0) {
        mantissa = static_cast<std::uint64_t>(significand << static_cast<unsigned>(-drop));
    } else {
        const auto d = static_cast<unsigned>(drop);
        mantissa = d >= 128 ? 0 : static_cast<std::uint64_t>(significand >> d);
        roundBit = d <= 128 && ((significand >> (d - 1)) & 1);
        sticky = d >= 2 && (d > 128 ? significand != 0 : (significand & ((Wide{1} << (d - 1)) - 1)) != 0);
    }
    const bool inexact = roundBit || sticky;
    if (biased == 0 && inexact) fpscr |= kUfc;
    bool roundUp = false, overflowToInfinity = false;
    switch ((fpscr & kRModeMask) >> kRModeShift) {
    case kNearest:
        roundUp = roundBit && (sticky || (mantissa & 1));
        overflowToInfinity = true;
        break;
    case kPlusInfinity:
        roundUp = inexact && !sign;
        overflowToInfinity = !sign;
        break;
    case kMinusInfinity:
        roundUp = inexact && sign;
        overflowToInfinity = sign;
        break;
    default: break;
    }
    const std::uint64_t one = std::uint64_t{1} << format.fractionBits;
    if (roundUp) {
        ++mantissa;
        if (biased == 0 && mantissa == one) biased = 1;  // a denormal rounded up to the smallest normal
        if (mantissa == 2 * one) {
            mantissa >>= 1;
            ++biased;
        }
    }
    const unsigned signShift = format.exponentBits + format.fractionBits;
    const std::uint32_t signBits = sign ? 1u << signShift : 0;
    const int maximumBiased = (1 << format.exponentBits) - 1;
    std::uint32_t result;
    bool flagInexact = inexact;
    if (!half || !(fpscr & kAhp)) {
        if (biased >= maximumBiased) {
            fpscr |= kOfc;
            flagInexact = true;
            const std::uint32_t infinityBits = static_cast<std::uint32_t>(maximumBiased) << format.fractionBits;
            result = signBits | (overflowToInfinity ? infinityBits : infinityBits - 1);
        } else {
            result = signBits | (static_cast<std::uint32_t>(biased) << format.fractionBits) |
                     static_cast<std::uint32_t>(mantissa & (one - 1));
        }
    } else {  // the alternative half precision: no infinities, the exponent's top value is a number
        if (biased > maximumBiased) {
            fpscr |= kIoc;
            flagInexact = false;
            result = signBits | ((1u << signShift) - 1);
        } else {
            result = signBits | (static_cast<std::uint32_t>(biased) << format.fractionBits) |
                     static_cast<std::uint32_t>(mantissa & (one - 1));
        }
    }
    if (flagInexact) fpscr |= kIxc;
    return result;
}

std::uint32_t roundSingle(bool sign, int exponent, Wide significand, std::uint32_t& fpscr) {
    return round(sign, exponent, significand, kSingle, fpscr);
}

// The exact sum of two numbers (or zeros), rounded; signs given separately. Significands have at
// most 49 bits.
std::uint32_t sumOf(bool signA, int expA, Wide sigA, bool signB, int expB, Wide sigB, std::uint32_t& fpscr) {
    if (sigA == 0 && sigB == 0) return zero(roundingTowardsMinus(fpscr));
    if (sigA == 0) return roundSingle(signB, expB, sigB, fpscr);
    if (sigB == 0) return roundSingle(signA, expA, sigA, fpscr);
    if (expA < expB) {
        std::swap(signA, signB);
        std::swap(expA, expB);
        std::swap(sigA, sigB);
    }
    // A has the larger exponent. Within 64 bits of B's, A moves down to it exactly; further
    // apart, A is much the larger: it moves down 64 bits and B up to it, its bits below A's
    // lowest folded into one, which still lies more than 40 bits below the rounding point.
    constexpr int kExactReach = 64;
    const int distance = expA - expB;
    int exponent = expB;
    if (distance <= kExactReach) {
        sigA <<= static_cast<unsigned>(distance);
    } else {
        sigA <<= kExactReach;
        exponent = expA - kExactReach;
        sigB = shiftRightJamming(sigB, static_cast<unsigned>(distance - kExactReach));
    }
    Wide sum;
    bool sign = signA;
    if (signA == signB) {
        sum = sigA + sigB;
    } else if (sigA >= sigB) {
        sum = sigA - sigB;
    } else {
        sum = sigB - sigA;
        sign = signB;
    }
    if (sum == 0) return zero(roundingTowardsMinus(fpscr));
    return roundSingle(sign, exponent, sum, fpscr);
}

std::uint32_t addSlow(std::uint32_t a, std::uint32_t b, std::uint32_t& fpscr) {
    const Unpacked ua = unpack(a, fpscr), ub = unpack(b, fpscr);
    std::uint32_t result;
    if (processNans(a, ua, b, ub, fpscr, result)) return result;
    const bool infA = ua.kind == Kind::Infinity, infB = ub.kind == Kind::Infinity;
    if (infA && infB && ua.sign != ub.sign) {
        fpscr |= kIoc;
        return kDefaultNan;
    }
    if (infA) return infinity(ua.sign);
    if (infB) return infinity(ub.sign);
    if (ua.kind == Kind::Zero && ub.kind == Kind::Zero && ua.sign == ub.sign) return zero(ua.sign);
    return sumOf(ua.sign, ua.exponent, ua.significand, ub.sign, ub.exponent, ub.significand, fpscr);
}

std::uint32_t mulSlow(std::uint32_t a, std::uint32_t b, std::uint32_t& fpscr) {
    const Unpacked ua = unpack(a, fpscr), ub = unpack(b, fpscr);
    std::uint32_t result;
    if (processNans(a, ua, b, ub, fpscr, result)) return result;
    const bool sign = ua.sign != ub.sign;
    const bool infA = ua.kind == Kind::Infinity, infB = ub.kind == Kind::Infinity;
    const bool zeroA = ua.kind == Kind::Zero, zeroB = ub.kind == Kind::Zero;
    if ((infA && zeroB) || (zeroA && infB)) {
        fpscr |= kIoc;
        return kDefaultNan;
    }
    if (infA || infB) return infinity(sign);
    if (zeroA || zeroB) return zero(sign);
    return roundSingle(sign, ua.exponent + ub.exponent, Wide{ua.significand} * ub.significand, fpscr);
}

std::uint32_t divSlow(std::uint32_t a, std::uint32_t b, std::uint32_t& fpscr) {
    const Unpacked ua = unpack(a, fpscr), ub = unpack(b, fpscr);
    std::uint32_t result;
    if (processNans(a, ua, b, ub, fpscr, result)) return result;
    const bool sign = ua.sign != ub.sign;
    const bool infA = ua.kind == Kind::Infinity, infB = ub.kind == Kind::Infinity;
    const bool zeroA = ua.kind == Kind::Zero, zeroB = ub.kind == Kind::Zero;
    if ((infA && infB) || (zeroA && zeroB)) {
        fpscr |= kIoc;
        return kDefaultNan;
    }
    if (infA || zeroB) {
        if (!infA) fpscr |= kDzc;
        return infinity(sign);
    }
    if (zeroA || infB) return zero(sign);
    // A quotient of more than 64 bits, the remainder folded into its lowest bit.
    constexpr unsigned kShift = 80;
    const Wide dividend = Wide{ua.significand} << kShift;
    const Wide quotient = dividend / ub.significand;
    const bool remainder = dividend % ub.significand != 0;
    return roundSingle(sign, ua.exponent - ub.exponent - static_cast<int>(kShift), quotient | (remainder ? 1 : 0),
                       fpscr);
}

std::uint64_t integerSquareRoot(Wide value, bool& exact) {
    auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(value)));
    while (Wide{root} * root > value) --root;
    while (Wide{root + 1} * (root + 1) <= value) ++root;
    exact = Wide{root} * root == value;
    return root;
}

std::uint32_t sqrtSlow(std::uint32_t a, std::uint32_t& fpscr) {
    const Unpacked ua = unpack(a, fpscr);
    if (isNan(ua)) return processNan(a, ua, fpscr);
    if (ua.kind == Kind::Zero) return zero(ua.sign);
    if (ua.sign) {
        fpscr |= kIoc;
        return kDefaultNan;
    }
    if (ua.kind == Kind::Infinity) return infinity(false);
    // An even exponent, and the significand widened so that its root has more than 30 bits.
    int exponent = ua.exponent;
    Wide significand = ua.significand;
    if (exponent & 1) {
        significand <<= 1;
        --exponent;
    }
    constexpr unsigned kShift = 70;
    significand <<= kShift;
    exponent -= static_cast<int>(kShift);
    bool exact = false;
    const std::uint64_t root = integerSquareRoot(significand, exact);
    return roundSingle(false, exponent / 2, Wide{root} | (exact ? 0 : 1), fpscr);
}

}  // namespace

std::uint32_t addInFull(std::uint32_t a, std::uint32_t b, std::uint32_t& fpscr) {
    if (normal(a) && normal(b) && nearest(fpscr)) {
        const std::uint32_t result = asBits(asFloat(a) + asFloat(b));
        if (plainResult(result)) {
            if (!(fpscr & kIxc)) {
                // Exact when the double sum has no error and fits a float.
                const double x = asFloat(a), y = asFloat(b);
                const double s = x + y, bb = s - x;
                const double error = (x - (s - bb)) + (y - bb);
                if (error != 0 || static_cast<double>(static_cast<float>(s)) != s) fpscr |= kIxc;
            }
            return result;
        }
    }
    return addSlow(a, b, fpscr);
}

std::uint32_t sub(std::uint32_t a, std::uint32_t b, std::uint32_t& fpscr) {
    // NaNs propagate as they are: b's sign changes only for a number.
    constexpr std::uint32_t kNanBits = 0x7F800000;
    const auto nan = [](std::uint32_t x) { return (x & kNanBits) == kNanBits && (x & 0x7FFFFF) != 0; };
    if (nan(a) || nan(b)) {
        Unpacked ua = unpack(a, fpscr), ub = unpack(b, fpscr);
        std::uint32_t result = 0;
        processNans(a, ua, b, ub, fpscr, result);
        return result;
    }
    return add(a, negate(b), fpscr);
}

std::uint32_t mulInFull(std::uint32_t a, std::uint32_t b, std::uint32_t& fpscr) {
    if (normal(a) && normal(b) && nearest(fpscr)) {
        const std::uint32_t result = asBits(asFloat(a) * asFloat(b));
        if (plainResult(result)) {
            if (!(fpscr & kIxc) && static_cast<double>(asFloat(a)) * asFloat(b) != static_cast<double>(asFloat(result)))
                fpscr |= kIxc;
            return result;
        }
    }
    return mulSlow(a, b, fpscr);
}

std::uint32_t divInFull(std::uint32_t a, std::uint32_t b, std::uint32_t& fpscr) {
    if (normal(a) && normal(b) && nearest(fpscr)) {
        const std::uint32_t result = asBits(asFloat(a) / asFloat(b));
        if (plainResult(result)) {
            if (!(fpscr & kIxc) && static_cast<double>(asFloat(result)) * asFloat(b) != static_cast<double>(asFloat(a)))
                fpscr |= kIxc;
            return result;
        }
    }
    return divSlow(a, b, fpscr);
}

std::uint32_t sqrtInFull(std::uint32_t a, std::uint32_t& fpscr) { return sqrtSlow(a, fpscr); }

std::uint32_t mulAddInFull(std::uint32_t addend, std::uint32_t a, std::uint32_t b, std::uint32_t& fpscr) {
    if (normal(addend) && normal(a) && normal(b) && nearest(fpscr)) {
        // The product is exact in double precision; the sum s with its error is the exact
        // result. Rounding s to single precision gives the same as rounding the exact result,
        // unless s lies exactly halfway between two floats: then the error's sign decides.
        const double product = static_cast<double>(asFloat(a)) * asFloat(b);
        const double c = asFloat(addend);
        const double sum = product + c, bb = sum - product;
        const double error = (product - (sum - bb)) + (c - bb);
        float rounded = static_cast<float>(sum);
        // Halfway: the 29 bits a double has below a float's last one are 1 and then zeros.
        constexpr std::uint64_t kBelowFloat = (std::uint64_t{1} << 29) - 1, kHalfway = std::uint64_t{1} << 28;
        if (error != 0 && (std::bit_cast<std::uint64_t>(sum) & kBelowFloat) == kHalfway)
            rounded = static_cast<float>(std::nextafter(sum, error > 0 ? HUGE_VAL : -HUGE_VAL));
        const std::uint32_t result = asBits(rounded);
        if (plainResult(result)) {
            if (error != 0 || static_cast<double>(rounded) != sum) fpscr |= kIxc;
            return result;
        }
    }
    const Unpacked uc = unpack(addend, fpscr), ua = unpack(a, fpscr), ub = unpack(b, fpscr);
    const bool infA = ua.kind == Kind::Infinity, infB = ub.kind == Kind::Infinity;
    const bool zeroA = ua.kind == Kind::Zero, zeroB = ub.kind == Kind::Zero;
    const bool invalidProduct = (infA && zeroB) || (zeroA && infB);
    // FPProcessNaNs3: addend, then the two factors.
    const Unpacked* order[] = {&uc, &ua, &ub};
    const std::uint32_t bitsOf[] = {addend, a, b};
    for (const Kind kind : {Kind::SignallingNan, Kind::QuietNan})
        for (unsigned i = 0; i < 3; ++i)
            if (order[i]->kind == kind) {
                const std::uint32_t result = processNan(bitsOf[i], *order[i], fpscr);
                if (uc.kind == Kind::QuietNan && invalidProduct) {
                    fpscr |= kIoc;
                    return kDefaultNan;
                }
                return result;
            }
    const bool signP = ua.sign != ub.sign;
    const bool infP = infA || infB, zeroP = zeroA || zeroB;
    const bool infC = uc.kind == Kind::Infinity, zeroC = uc.kind == Kind::Zero;
    if (invalidProduct || (infC && infP && uc.sign != signP)) {
        fpscr |= kIoc;
        return kDefaultNan;
    }
    if ((infC && !uc.sign) || (infP && !signP)) return infinity(false);
    if ((infC && uc.sign) || (infP && signP)) return infinity(true);
    if (zeroC && zeroP && uc.sign == signP) return zero(uc.sign);
    const Wide product = zeroP ? 0 : Wide{ua.significand} * ub.significand;
    return sumOf(uc.sign, uc.exponent, uc.significand, signP, ua.exponent + ub.exponent, product, fpscr);
}

std::uint32_t compare(std::uint32_t a, std::uint32_t b, bool signalling, std::uint32_t& fpscr) {
    const Unpacked ua = unpack(a, fpscr), ub = unpack(b, fpscr);
    if (isNan(ua) || isNan(ub)) {
        if (signalling || ua.kind == Kind::SignallingNan || ub.kind == Kind::SignallingNan) fpscr |= kIoc;
        return 0b0011;
    }
    // Order by sign and magnitude; infinities compare by their sign, zeros equal whatever theirs.
    const auto key = [](const Unpacked& u, std::uint32_t bits) -> std::int64_t {
        if (u.kind == Kind::Zero) return 0;
        const std::int64_t magnitude = bits & 0x7FFFFFFF;
        return u.sign ? -magnitude : magnitude;
    };
    const std::int64_t ka = key(ua, a), kb = key(ub, b);
    if (ka == kb) return 0b0110;
    return ka < kb ? 0b1000 : 0b0010;
}

std::uint32_t toFixed(std::uint32_t a, unsigned bits, unsigned fractionBits, bool isUnsigned, bool towardsZero,
                      std::uint32_t& fpscr) {
    const Unpacked ua = unpack(a, fpscr);
    const std::int64_t maximum = isUnsigned ? (std::int64_t{1} << bits) - 1 : (std::int64_t{1} << (bits - 1)) - 1;
    const std::int64_t minimum = isUnsigned ? 0 : -(std::int64_t{1} << (bits - 1));
    const auto saturated = [&](std::int64_t value) {
        fpscr |= kIoc;
        return static_cast<std::uint32_t>(value);
    };
    if (isNan(ua)) {
        fpscr |= kIoc;
        return 0;
    }
    if (ua.kind == Kind::Infinity) return saturated(ua.sign ? minimum : maximum);
    if (ua.kind == Kind::Zero) return 0;
    // The value times 2^fractionBits: its integer part (rounded down) and the fraction's bits.
    const int exponent = ua.exponent + static_cast<int>(fractionBits);
    // Beyond 2^33 (a normal significand has 24 bits): outside every range.
    if (exponent > 10) return saturated(ua.sign ? minimum : maximum);
    Wide magnitude = ua.significand;
    std::int64_t integer;
    bool roundBit = false, sticky = false;
    if (exponent >= 0) {
        integer = static_cast<std::int64_t>(magnitude << static_cast<unsigned>(exponent));
    } else {
        const auto drop = static_cast<unsigned>(-exponent);
        integer = drop >= 64 ? 0 : static_cast<std::int64_t>(magnitude >> drop);
        roundBit = drop <= 64 && ((magnitude >> (drop - 1)) & 1);
        sticky = drop >= 2 && (drop > 64 ? magnitude != 0 : (magnitude & ((Wide{1} << (drop - 1)) - 1)) != 0);
    }
    // Signed: floor of a negative value is -(magnitude) - 1 when inexact.
    const bool inexact = roundBit || sticky;
    std::int64_t floor = ua.sign ? -integer - (inexact ? 1 : 0) : integer;
    // The error above floor, against one half: for a negative value it is 1 - the magnitude's fraction.
    bool aboveHalf, exactlyHalf;
    if (!ua.sign) {
        aboveHalf = roundBit && sticky;
        exactlyHalf = roundBit && !sticky;
    } else {
        aboveHalf = inexact && !roundBit;
        exactlyHalf = roundBit && !sticky;
    }
    bool roundUp = false;
    const unsigned mode = towardsZero ? kZero : (fpscr & kRModeMask) >> kRModeShift;
    switch (mode) {
    case kNearest: roundUp = aboveHalf || (exactlyHalf && (floor & 1)); break;
    case kPlusInfinity: roundUp = inexact; break;
    case kMinusInfinity: roundUp = false; break;
    default: roundUp = inexact && floor < 0; break;
    }
    const std::int64_t result = floor + (roundUp ? 1 : 0);
    if (result > maximum) return saturated(maximum);
    if (result < minimum) return saturated(minimum);
    if (inexact) fpscr |= kIxc;
    return static_cast<std::uint32_t>(result);  // a 16-bit result sign- or zero-extended
}

std::uint32_t fromFixed(std::uint32_t value, unsigned bits, unsigned fractionBits, bool isUnsigned, bool nearestMode,
                        std::uint32_t& fpscr) {
    const std::uint32_t mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    std::uint32_t raw = value & mask;
    bool sign = false;
    std::uint64_t magnitude = raw;
    if (!isUnsigned && (raw >> (bits - 1)) & 1) {
        sign = true;
        magnitude = (std::uint64_t{1} << bits) - raw;
    }
    if (magnitude == 0) return zero(false);
    std::uint32_t context = fpscr;
    if (nearestMode) context &= ~kRModeMask;
    const std::uint32_t result = roundSingle(sign, -static_cast<int>(fractionBits), magnitude, context);
    fpscr = (fpscr & kRModeMask) | (context & ~kRModeMask);
    return result;
}

std::uint32_t fromHalf(std::uint16_t half, std::uint32_t& fpscr) {
    const bool sign = half >> 15;
    const unsigned exponent = (half >> 10) & 0x1F;
    const std::uint32_t fraction = half & 0x3FF;
    const bool alternative = fpscr & kAhp;
    if (exponent == 0x1F && !alternative) {
        if (fraction == 0) return infinity(sign);
        if (!(fraction & 0x200)) fpscr |= kIoc;  // signalling
        if (fpscr & kDn) return kDefaultNan;
        return zero(sign) | 0x7FC00000 | (fraction << 13);
    }
    if (exponent == 0) {
        if (fraction == 0) return zero(sign);
        return roundSingle(sign, -24, fraction, fpscr);
    }
    return roundSingle(sign, static_cast<int>(exponent) - 25, fraction | 0x400, fpscr);
}

std::uint16_t toHalf(std::uint32_t a, std::uint32_t& fpscr) {
    const Unpacked ua = unpack(a, fpscr);
    const bool alternative = fpscr & kAhp;
    const std::uint16_t signBit = ua.sign ? 0x8000 : 0;
    if (isNan(ua)) {
        if (alternative) {
            fpscr |= kIoc;
            return signBit;
        }
        if (ua.kind == Kind::SignallingNan) fpscr |= kIoc;
        if (fpscr & kDn) return 0x7E00;
        return static_cast<std::uint16_t>(signBit | 0x7E00 | ((a >> 13) & 0x1FF));
    }
    if (ua.kind == Kind::Infinity) {
        if (alternative) {
            fpscr |= kIoc;
            return static_cast<std::uint16_t>(signBit | 0x7FFF);
        }
        return static_cast<std::uint16_t>(signBit | 0x7C00);
    }
    if (ua.kind == Kind::Zero) return signBit;
    return static_cast<std::uint16_t>(round(ua.sign, ua.exponent, ua.significand, kHalf, fpscr));
}

}  // namespace sim::fp
