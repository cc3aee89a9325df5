#pragma once
// The terminal's own line setting: baud rate and frame (data bits, parity, stop bits), written
// as terminal programs write it, e.g. "115200,8N1" or "9600,7E1".
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sim/wires/serial_frame.h"

namespace sim {

struct LineSetting {
    std::uint32_t baud = 115200;
    SerialFrame frame;  // 8N1 unless set

    std::string text() const;  // e.g. "115200,8N1"
};

struct LineSettingError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// "BAUD" (8N1) or "BAUD,DPS": D data bits 5-8, P parity N, E, O, M (mark) or S (space), S stop bits 1 or 2.
LineSetting parseLineSetting(std::string_view text);

}  // namespace sim
