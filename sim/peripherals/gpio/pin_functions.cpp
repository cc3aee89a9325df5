/*
 * Turns a pin and its function code into a printable name by searching a fixed table, and builds a
 * name from the code when no row matches, so the caller needs no error path.
 */
#include "sim/peripherals/gpio/pin_functions.h"

#include <array>

#include "board/regs/gpio.h"

namespace sim {

namespace {

struct Function {
    char port;
    unsigned pin;
    std::uint32_t code;
    const char* name;
};

// The same code can mean different things on different pins, so port, pin and code together form
// the key. To name another function, add a row; the array size follows.
constexpr std::array kFunctions{
    Function{'A', 0, GPIOPCTL_PA0_U0RX, "U0RX"},       Function{'A', 1, GPIOPCTL_PA1_U0TX, "U0TX"},
    Function{'A', 2, GPIOPCTL_PA2_SSI0CLK, "SSI0CLK"}, Function{'A', 3, GPIOPCTL_PA3_SSI0FSS, "SSI0FSS"},
    Function{'A', 4, GPIOPCTL_PA4_SSI0RX, "SSI0RX"},   Function{'A', 5, GPIOPCTL_PA5_SSI0TX, "SSI0TX"},
    Function{'B', 2, GPIOPCTL_PB2_I2C0SCL, "I2C0SCL"}, Function{'B', 3, GPIOPCTL_PB3_I2C0SDA, "I2C0SDA"},
    Function{'C', 0, GPIOPCTL_PC0_TCK, "TCK"},         Function{'C', 1, GPIOPCTL_PC1_TMS, "TMS"},
    Function{'C', 2, GPIOPCTL_PC2_TDI, "TDI"},         Function{'C', 3, GPIOPCTL_PC3_TDO, "TDO"},
    Function{'D', 0, GPIOPCTL_PD0_I2C3SCL, "I2C3SCL"}, Function{'D', 1, GPIOPCTL_PD1_I2C3SDA, "I2C3SDA"},
};

}  // namespace

// Port E, pin 3, code 8 has no row and gives "af8"; code 0 gives "af0".
std::string alternateFunctionName(char port, unsigned pin, std::uint32_t code) {
    for (const Function& f : kFunctions)
        if (f.port == port && f.pin == pin && f.code == code) return f.name;
    return "af" + std::to_string(code);
}

}  // namespace sim
