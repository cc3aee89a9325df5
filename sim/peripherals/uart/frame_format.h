#pragma once
// One character on the line as UARTLCRH frames it: the frame its WLEN, PEN, EPS, SPS and STP2
// bits give.
#include <cstdint>
#include <vector>

#include "sim/wires/serial_frame.h"

namespace sim {

inline constexpr unsigned kShortestWord = 5;  // WLEN 0 means 5 data bits

SerialFrame serialFrame(std::uint32_t lcrh);
unsigned dataBits(std::uint32_t lcrh);
unsigned frameBits(std::uint32_t lcrh);

// Line level of each bit of the frame in the order sent (start bit low, stop bits high).
std::vector<bool> frameLevels(std::uint8_t data, std::uint32_t lcrh);

}  // namespace sim
