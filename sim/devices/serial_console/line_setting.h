#pragma once
// The terminal's own line setting: baud rate and frame (data bits, parity, stop bits), written
// as terminal programs write it, e.g. "115200,8N1" or "9600,7E1".
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sim {

struct LineSetting {
    std::uint32_t baud = 115200;
    // The frame as UARTLCRH bits (WLEN, PEN, EPS, SPS, STP2), so that one framing serves both ends.
    std::uint32_t lcrh;

    LineSetting();
    LineSetting(std::uint32_t baud, std::uint32_t lcrh) : baud(baud), lcrh(lcrh) {}
    std::string text() const;  // e.g. "115200,8N1"
};

struct LineSettingError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// "BAUD" (8N1) or "BAUD,DPS": D data bits 5-8, P parity N, E, O, M (mark) or S (space), S stop bits 1 or 2.
LineSetting parseLineSetting(std::string_view text);

}  // namespace sim
