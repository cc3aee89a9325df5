#pragma once
// Names of the alternate functions of the chip's pins, by pin and GPIOPCTL code, for reports.
#include <cstdint>
#include <string>

namespace sim {

// "U0RX" for PA0 code 1; "af<code>" for a function without a name here.
std::string alternateFunctionName(char port, unsigned pin, std::uint32_t code);

}  // namespace sim
