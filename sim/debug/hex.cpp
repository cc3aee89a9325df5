/*
 * Converts bytes, register values and numbers to and from hexadecimal text. Output is in lower
 * case, and the parsers answer nullopt instead of a partial result. The two little-endian
 * functions add byte order on top of toHex and fromHex, while parseHexNumber reads its digits
 * directly, most significant first.
 */
#include "sim/debug/hex.h"

namespace sim::debug {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

}  // namespace

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string toHex(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(2 * bytes.size());
    for (const std::uint8_t b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0xF]);
    }
    return text;
}

std::string toHex(std::string_view text) {
    return toHex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Empty text is valid and gives an empty vector, not nullopt.
std::optional<std::vector<std::uint8_t>> fromHex(std::string_view text) {
    if (text.size() % 2) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigitValue(text[i]), low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return bytes;
}

std::optional<std::uint64_t> parseHexNumber(std::string_view text) {
    // Sixteen digits fill 64 bits, so the shift below loses nothing; leading zeros count towards
    // the limit.
    if (text.empty() || text.size() > 16) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0) return std::nullopt;
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return value;
}

std::string littleEndianHex(std::uint64_t value, unsigned bytes) {
    std::vector<std::uint8_t> raw(bytes);
    // 0x12345678 in 4 bytes becomes 78 56 34 12. The count must not exceed 8, as a shift by 64 is
    // undefined.
    for (unsigned i = 0; i < bytes; ++i) raw[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return toHex(raw);
}

std::optional<std::uint64_t> parseLittleEndianHex(std::string_view text, unsigned bytes) {
    // This also guarantees that raw holds exactly the bytes the loop indexes.
    if (text.size() != 2 * bytes) return std::nullopt;
    const auto raw = fromHex(text);
    if (!raw) return std::nullopt;
    std::uint64_t value = 0;
    for (unsigned i = 0; i < bytes; ++i) value |= std::uint64_t{(*raw)[i]} << (8 * i);
    return value;
}

}  // namespace sim::debug
