#pragma once
// The arithmetic the instructions share, as the architecture defines it: the shifter with its
// carry out, addition with carry and overflow, saturation, and the condition codes.
#include <bit>
#include <cstdint>

namespace sim::alu {

// Shift types of a shifted register operand; Rrx is ROR #0 of the immediate forms.
enum Shift : std::uint8_t { Lsl, Lsr, Asr, Ror, Rrx };

// Shift_C with an immediate amount (1-32; 0 only for LSL, which then shifts nothing).
inline std::uint32_t shiftC(std::uint32_t value, unsigned type, unsigned amount, bool& carry) {
    switch (type) {
    case Lsl:
        if (amount == 0) return value;
        carry = amount <= 32 && ((value >> (32 - amount)) & 1);
        return amount >= 32 ? 0 : value << amount;
    case Lsr:
        if (amount == 0) return value;
        carry = amount <= 32 && ((value >> (amount - 1)) & 1);
        return amount >= 32 ? 0 : value >> amount;
    case Asr: {
        if (amount == 0) return value;
        const unsigned a = amount > 32 ? 32 : amount;
        carry = (static_cast<std::int32_t>(value) >> (a - 1)) & 1;
        return a >= 32 ? static_cast<std::uint32_t>(static_cast<std::int32_t>(value) >> 31)
                       : static_cast<std::uint32_t>(static_cast<std::int32_t>(value) >> a);
    }
    case Ror: {
        if (amount == 0) return value;
        const std::uint32_t result = std::rotr(value, static_cast<int>(amount % 32));
        carry = result >> 31;
        return result;
    }
    default: {  // Rrx
        const std::uint32_t result = (value >> 1) | (static_cast<std::uint32_t>(carry) << 31);
        carry = value & 1;
        return result;
    }
    }
}

// The same for an immediate amount of 0-32 as the decoder gives it, with the host's 64-bit
// shifts in place of the tests of the amount: an operand that sets no carry is one host shift.
template <unsigned Type>
std::uint32_t shiftImmediateC(std::uint32_t value, unsigned amount, bool& carry) {
    if constexpr (Type == Rrx) {
        return shiftC(value, Rrx, amount, carry);
    } else if constexpr (Type == Lsl) {
        const std::uint64_t wide = std::uint64_t{value} << amount;
        if (amount != 0) carry = (wide >> 32) & 1;
        return static_cast<std::uint32_t>(wide);
    } else if constexpr (Type == Lsr) {
        if (amount != 0) carry = (std::uint64_t{value} >> (amount - 1)) & 1;
        return static_cast<std::uint32_t>(std::uint64_t{value} >> amount);
    } else if constexpr (Type == Asr) {
        const std::int64_t wide = static_cast<std::int32_t>(value);
        if (amount != 0) carry = (wide >> (amount - 1)) & 1;
        return static_cast<std::uint32_t>(wide >> amount);
    } else {
        const std::uint32_t result = std::rotr(value, static_cast<int>(amount % 32));
        if (amount != 0) carry = result >> 31;
        return result;
    }
}

inline std::uint32_t shift(std::uint32_t value, unsigned type, unsigned amount, bool carry) {
    return shiftC(value, type, amount, carry);
}

// A shift by a register's bottom byte (0-255): 0 shifts nothing and keeps the carry.
inline std::uint32_t shiftByRegisterC(std::uint32_t value, unsigned type, unsigned amount, bool& carry) {
    if (amount == 0) return value;
    if (type == Ror) {
        const unsigned a = amount % 32;
        if (a == 0) {
            carry = value >> 31;
            return value;
        }
        return shiftC(value, Ror, a, carry);
    }
    return shiftC(value, type, amount, carry);
}

struct Sum {
    std::uint32_t value;
    bool carry;
    bool overflow;
};

inline Sum addWithCarry(std::uint32_t a, std::uint32_t b, bool carryIn) {
    const std::uint64_t unsignedSum = std::uint64_t{a} + b + (carryIn ? 1 : 0);
    const std::uint32_t result = static_cast<std::uint32_t>(unsignedSum);
    const bool overflow = ((~(a ^ b) & (a ^ result)) >> 31) != 0;
    return {result, (unsignedSum >> 32) != 0, overflow};
}

// AddWithCarry without a carry in, and with the operand inverted and a carry in (subtraction):
// the same sums, in the forms the host's flags give directly.
// On x86-64 one host instruction gives the result and both flags (ARM's C after a subtraction
// is the host's carry inverted: no borrow).
inline Sum add(std::uint32_t a, std::uint32_t b) {
#if defined(__x86_64__)
    std::uint32_t result = a;
    bool carry, overflow;
    asm("addl %[b], %[r]" : [r] "+r"(result), "=@ccc"(carry), "=@cco"(overflow) : [b] "rm"(b));
    return {result, carry, overflow};
#else
    const std::uint32_t result = a + b;
    std::int32_t signedResult;
    const bool overflow =
        __builtin_add_overflow(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b), &signedResult);
    return {result, result < a, overflow};
#endif
}
inline Sum subtract(std::uint32_t a, std::uint32_t b) {
#if defined(__x86_64__)
    std::uint32_t result = a;
    bool carry, overflow;
    asm("subl %[b], %[r]" : [r] "+r"(result), "=@ccnc"(carry), "=@cco"(overflow) : [b] "rm"(b));
    return {result, carry, overflow};
#else
    std::int32_t signedResult;
    const bool overflow =
        __builtin_sub_overflow(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b), &signedResult);
    return {a - b, a >= b, overflow};
#endif
}

// Signed and unsigned saturation to `bits` bits (1-32 signed, 0-31 unsigned).
inline std::int64_t signedSaturate(std::int64_t value, unsigned bits, bool& saturated) {
    const std::int64_t high = (std::int64_t{1} << (bits - 1)) - 1;
    const std::int64_t low = -(std::int64_t{1} << (bits - 1));
    saturated = value > high || value < low;
    return value > high ? high : value < low ? low : value;
}
inline std::int64_t unsignedSaturate(std::int64_t value, unsigned bits, bool& saturated) {
    const std::int64_t high = (std::int64_t{1} << bits) - 1;
    saturated = value > high || value < 0;
    return value > high ? high : value < 0 ? 0 : value;
}

// ConditionPassed for a condition code 0-15 with the flags given.
inline bool conditionHolds(unsigned cond, bool n, bool z, bool c, bool v) {
    bool result;
    switch (cond >> 1) {
    case 0: result = z; break;
    case 1: result = c; break;
    case 2: result = n; break;
    case 3: result = v; break;
    case 4: result = c && !z; break;
    case 5: result = n == v; break;
    case 6: result = n == v && !z; break;
    default: return true;  // AL (and 0b1111, which the encodings give other meanings)
    }
    return (cond & 1) ? !result : result;
}

inline std::uint32_t signExtend(std::uint32_t value, unsigned bits) {
    const unsigned shift = 32 - bits;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value << shift) >> shift);
}

}  // namespace sim::alu
