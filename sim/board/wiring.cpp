#include "sim/board/wiring.h"

#include "board/regs/gpio.h"
#include "sim/devices/keypad/keypad.h"
#include "sim/devices/mlx90640/mlx90640.h"
#include "sim/devices/pcd8544/pcd8544.h"
#include "sim/devices/pin_probe/pin_probe.h"
#include "sim/devices/potentiometer/potentiometer.h"
#include "sim/devices/push_switch/push_switch.h"
#include "sim/devices/rgb_led/rgb_led.h"
#include "sim/devices/serial_console/serial_console.h"
#include "sim/devices/seven_segment/seven_segment.h"
#include "sim/devices/shift_register_leds/shift_register_leds.h"
#include "sim/devices/spi_flash/spi_flash.h"
#include "sim/devices/voltage_source/voltage_source.h"

namespace sim {

namespace {

constexpr PinId pin(char port, std::uint8_t n) { return {port, n}; }

}  // namespace

Wiring boardWiring(const WiringOptions& options) {
    Wiring w;
    w.parts = {
        {"RGB LED", RgbLed::build, {{"red", pin('F', 1)}, {"blue", pin('F', 2)}, {"green", pin('F', 3)}}},
        // Each switch to ground when pressed.
        {"SW1", PushSwitch::build, {{"contact", pin('F', 4)}}, {.key = '1'}},
        {"SW2", PushSwitch::build, {{"contact", pin('F', 0)}}, {.key = '2'}},
        {"console",
         SerialConsole::build,
         {
             {"tx", pin('A', 0), GPIOPCTL_PA0_U0RX},  // the terminal's transmit line
             {"rx", pin('A', 1), GPIOPCTL_PA1_U0TX},
         }},
        {"keypad",
         Keypad::build,
         {
             {"row0", pin('E', 0)},
             {"row1", pin('E', 1)},
             {"row2", pin('E', 2)},
             {"row3", pin('E', 3)},
             {"col0", pin('C', 4)},
             {"col1", pin('C', 5)},
             {"col2", pin('C', 6)},
             {"col3", pin('C', 7)},
         }},
        {"display",
         SevenSegmentDisplay::build,
         {
             {"a", pin('B', 0)},
             {"b", pin('B', 1)},
             {"c", pin('B', 2)},
             {"d", pin('B', 3)},
             {"e", pin('B', 4)},
             {"f", pin('B', 5)},
             {"g", pin('B', 6)},
             {"dp", pin('B', 7)},
             {"digit0", pin('A', 4)},
             {"digit1", pin('A', 5)},
             {"digit2", pin('A', 6)},
             {"digit3", pin('A', 7)},
         }},
        // An MLX90640 on I2C3, at its address as shipped.
        {"sensor",
         Mlx90640::build,
         {
             {"scl", pin('D', 0), GPIOPCTL_PD0_I2C3SCL, true},
             {"sda", pin('D', 1), GPIOPCTL_PD1_I2C3SDA, true},
         },
         {.address = 0x33}},
        // Three parts on one SPI bus, SSI0's clock (PA2), transmit (PA5) and receive (PA4) lines,
        // each with a select of its own: a Nokia 5110 LCD on SSI0's frame signal, a flash chip
        // with a pull-up on its CS#, and a 74HC595 whose latch is a GPIO pin.
        {"LCD",
         Pcd8544::build,
         {
             {"sclk", pin('A', 2)},
             {"sdin", pin('A', 5)},
             {"sce", pin('A', 3)},
             {"dc", pin('A', 6)},
             {"res", pin('A', 7)},
         }},
        {"flash",
         SpiFlash::build,
         {
             {"sck", pin('A', 2)},
             {"si", pin('A', 5)},
             {"so", pin('A', 4)},
             {"cs", pin('D', 3), 0, true},
         }},
        {"74HC595",
         ShiftRegisterLeds::build,
         {
             {"srclk", pin('A', 2)},
             {"ser", pin('A', 5)},
             {"rclk", pin('D', 2)},
         }},
    };
    if (options.analog) {
        w.parts.push_back({"POT1", Potentiometer::build, {{"wiper", pin('E', 5)}}, {.key = 'o'}});
        w.parts.push_back({"V1", VoltageSource::build, {{"output", pin('E', 4)}}, {.key = 'v'}});
    }
    // The test bench's probe on every pin, for scenarios and the interactive mode.
    w.parts.push_back({"pins", PinProbe::build, {}});
    if (options.links) w.links = {{"R9", pin('B', 6), pin('D', 0)}, {"R10", pin('B', 7), pin('D', 1)}};
    return w;
}

}  // namespace sim
