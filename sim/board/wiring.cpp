#include "sim/board/wiring.h"

#include "board/regs/gpio.h"

namespace sim {

namespace {

constexpr PinId pin(char port, std::uint8_t n) { return {port, n}; }

}  // namespace

Wiring boardWiring(const WiringOptions& options) {
    Wiring w;
    w.wires = {
        {"RGB LED", "red", pin('F', 1)},
        {"RGB LED", "blue", pin('F', 2)},
        {"RGB LED", "green", pin('F', 3)},
        {"SW1", "contact", pin('F', 4)},  // to ground when pressed
        {"SW2", "contact", pin('F', 0)},
        {"console", "tx", pin('A', 0), GPIOPCTL_PA0_U0RX},  // the terminal's transmit line
        {"console", "rx", pin('A', 1), GPIOPCTL_PA1_U0TX},
        {"keypad", "row0", pin('E', 0)},
        {"keypad", "row1", pin('E', 1)},
        {"keypad", "row2", pin('E', 2)},
        {"keypad", "row3", pin('E', 3)},
        {"keypad", "col0", pin('C', 4)},
        {"keypad", "col1", pin('C', 5)},
        {"keypad", "col2", pin('C', 6)},
        {"keypad", "col3", pin('C', 7)},
        {"display", "a", pin('B', 0)},
        {"display", "b", pin('B', 1)},
        {"display", "c", pin('B', 2)},
        {"display", "d", pin('B', 3)},
        {"display", "e", pin('B', 4)},
        {"display", "f", pin('B', 5)},
        {"display", "g", pin('B', 6)},
        {"display", "dp", pin('B', 7)},
        {"display", "digit0", pin('A', 4)},
        {"display", "digit1", pin('A', 5)},
        {"display", "digit2", pin('A', 6)},
        {"display", "digit3", pin('A', 7)},
        {"sensor", "scl", pin('D', 0), GPIOPCTL_PD0_I2C3SCL, true},  // MLX90640 at 0x33 on I2C3
        {"sensor", "sda", pin('D', 1), GPIOPCTL_PD1_I2C3SDA, true},
    };
    if (options.links) w.links = {{"R9", pin('B', 6), pin('D', 0)}, {"R10", pin('B', 7), pin('D', 1)}};
    return w;
}

}  // namespace sim
