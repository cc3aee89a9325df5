#pragma once
// One character on the line as UARTLCRH frames it: a start bit, 5 to 8 data bits (least
// significant first), an optional parity bit and one or two stop bits.
#include <cstdint>
#include <vector>

namespace sim {

inline constexpr unsigned kShortestWord = 5;  // WLEN 0 means 5 data bits

unsigned dataBits(std::uint32_t lcrh);
unsigned frameBits(std::uint32_t lcrh);

// Line level of each bit of the frame in the order sent (start bit low, stop bits high).
std::vector<bool> frameLevels(std::uint8_t data, std::uint32_t lcrh);

}  // namespace sim
