#pragma once
// Hexadecimal text as the GDB remote protocol writes numbers, bytes and register values.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim::debug {

std::string toHex(std::span<const std::uint8_t> bytes);
std::string toHex(std::string_view text);
// Two digits per byte, either case; nullopt for an odd length or a character that is no digit.
std::optional<std::vector<std::uint8_t>> fromHex(std::string_view text);
// The value of one hexadecimal digit, either case; -1 for a character that is no digit.
int hexDigitValue(char c);
// A number in big-endian digits ("1f4"), at most 64 bits; nullopt when empty or not hex.
std::optional<std::uint64_t> parseHexNumber(std::string_view text);
// A register's value as its bytes in target (little-endian) order.
std::string littleEndianHex(std::uint64_t value, unsigned bytes);
std::optional<std::uint64_t> parseLittleEndianHex(std::string_view text, unsigned bytes);

}  // namespace sim::debug
