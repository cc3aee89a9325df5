#pragma once
// The alternate functions of the chip's pins: by pin and GPIOPCTL code, the signal's name and the
// block behind it, for reports and for whoever follows a wire from a pin to the block it reaches.
#include <cstdint>
#include <span>
#include <string>

namespace sim {

struct PinFunction {
    char port;
    unsigned pin;
    std::uint32_t code;  // GPIOPCTL
    const char* name;    // "U0RX"
    const char* block;   // "UART0", as the chip's table names it
};

std::span<const PinFunction> pinFunctions();

// The analog inputs AIN0-AIN11 and their pins; both ADCs sample them. A pin reaches the
// converters in analog mode (GPIOAMSEL), which takes no GPIOPCTL code.
struct AnalogPin {
    char port;
    unsigned pin;
    unsigned channel;  // n of AINn
};

std::span<const AnalogPin> analogPins();

// "U0RX" for PA0 code 1; "af<code>" for a function without a name here.
std::string alternateFunctionName(char port, unsigned pin, std::uint32_t code);

}  // namespace sim
