#include "sim/board/wiring.h"

#include <array>
#include <string>

#include "board/regs/gpio.h"
#include "sim/devices/i2c_eeprom/i2c_eeprom.h"
#include "sim/devices/keypad/keypad.h"
#include "sim/devices/mlx90640/mlx90640.h"
#include "sim/devices/pin_probe/pin_probe.h"
#include "sim/devices/potentiometer/potentiometer.h"
#include "sim/devices/push_switch/push_switch.h"
#include "sim/devices/rgb_led/rgb_led.h"
#include "sim/devices/serial_cable/serial_cable.h"
#include "sim/devices/serial_console/serial_console.h"
#include "sim/devices/seven_segment/seven_segment.h"
#include "sim/devices/voltage_source/voltage_source.h"

namespace sim {

namespace {

constexpr PinId pin(char port, std::uint8_t n) { return {port, n}; }

// The pins a part on a serial module's lines is wired to: each UART's receive and transmit pins
// (UART1's first pair, PB0 and PB1) and each I2C module's clock and data pins, with their codes.
struct PinPair {
    PinId first, second;
    std::uint32_t firstCode, secondCode;
};
constexpr std::array<PinPair, 8> kUartPins{{
    {pin('A', 0), pin('A', 1), GPIOPCTL_PA0_U0RX, GPIOPCTL_PA1_U0TX},
    {pin('B', 0), pin('B', 1), GPIOPCTL_PB0_U1RX, GPIOPCTL_PB1_U1TX},
    {pin('D', 6), pin('D', 7), GPIOPCTL_PD6_U2RX, GPIOPCTL_PD7_U2TX},
    {pin('C', 6), pin('C', 7), GPIOPCTL_PC6_U3RX, GPIOPCTL_PC7_U3TX},
    {pin('C', 4), pin('C', 5), GPIOPCTL_PC4_U4RX, GPIOPCTL_PC5_U4TX},
    {pin('E', 4), pin('E', 5), GPIOPCTL_PE4_U5RX, GPIOPCTL_PE5_U5TX},
    {pin('D', 4), pin('D', 5), GPIOPCTL_PD4_U6RX, GPIOPCTL_PD5_U6TX},
    {pin('E', 0), pin('E', 1), GPIOPCTL_PE0_U7RX, GPIOPCTL_PE1_U7TX},
}};
constexpr std::array<PinPair, 4> kI2cPins{{
    {pin('B', 2), pin('B', 3), GPIOPCTL_PB2_I2C0SCL, GPIOPCTL_PB3_I2C0SDA},
    {pin('A', 6), pin('A', 7), GPIOPCTL_PA6_I2C1SCL, GPIOPCTL_PA7_I2C1SDA},
    {pin('E', 4), pin('E', 5), GPIOPCTL_PE4_I2C2SCL, GPIOPCTL_PE5_I2C2SDA},
    {pin('D', 0), pin('D', 1), GPIOPCTL_PD0_I2C3SCL, GPIOPCTL_PD1_I2C3SDA},
}};

std::string uartName(unsigned n) { return "UART" + std::to_string(n); }

// A terminal on a UART: its transmit line to the UART's receive pin, and the other way round.
Part terminalOn(unsigned n) {
    const PinPair& p = kUartPins.at(n);
    return {uartName(n), SerialConsole::build, {{"tx", p.first, p.firstCode}, {"rx", p.second, p.secondCode}}};
}

Part cableBetween(unsigned a, unsigned b) {
    const PinPair& pa = kUartPins.at(a);
    const PinPair& pb = kUartPins.at(b);
    return {"cable " + uartName(a) + "-" + uartName(b),
            SerialCable::build,
            {{"a_rx", pa.first, pa.firstCode},
             {"a_tx", pa.second, pa.secondCode},
             {"b_rx", pb.first, pb.firstCode},
             {"b_tx", pb.second, pb.secondCode}}};
}

// A 24LC256 on a module's lines, each pulled up on its board.
Part eepromOn(const WiringOptions::Eeprom& eeprom) {
    const PinPair& p = kI2cPins.at(eeprom.module);
    return {"eeprom",
            I2cEeprom::build,
            {{"scl", p.first, p.firstCode, true}, {"sda", p.second, p.secondCode, true}},
            {.address = I2cEeprom::kBaseAddress, .file = eeprom.file}};
}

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
    };
    if (options.analog) {
        w.parts.push_back({"POT1", Potentiometer::build, {{"wiper", pin('E', 5)}}, {.key = 'o'}});
        w.parts.push_back({"V1", VoltageSource::build, {{"output", pin('E', 4)}}, {.key = 'v'}});
    }
    // The test bench's probe on every pin, for scenarios and the interactive mode.
    w.parts.push_back({"pins", PinProbe::build, {}});
    if (options.links) w.links = {{"R9", pin('B', 6), pin('D', 0)}, {"R10", pin('B', 7), pin('D', 1)}};
    // The parts added on the serial modules' pins.
    for (const unsigned n : options.terminals) w.parts.push_back(terminalOn(n));
    for (const auto& [a, b] : options.cables) w.parts.push_back(cableBetween(a, b));
    if (options.eeprom) w.parts.push_back(eepromOn(*options.eeprom));
    return w;
}

}  // namespace sim
