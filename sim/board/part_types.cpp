#include "sim/board/part_types.h"

#include <stdexcept>
#include <string>

#include "sim/devices/buzzer/piezo_buzzer.h"
#include "sim/devices/i2c_eeprom/i2c_eeprom.h"
#include "sim/devices/keypad/keypad.h"
#include "sim/devices/led/led.h"
#include "sim/devices/mlx90640/mlx90640.h"
#include "sim/devices/pcd8544/pcd8544.h"
#include "sim/devices/potentiometer/potentiometer.h"
#include "sim/devices/push_switch/push_switch.h"
#include "sim/devices/rgb_led/rgb_led.h"
#include "sim/devices/serial_cable/serial_cable.h"
#include "sim/devices/serial_console/line_setting.h"
#include "sim/devices/serial_console/serial_console.h"
#include "sim/devices/seven_segment/seven_segment.h"
#include "sim/devices/shift_register_leds/shift_register_leds.h"
#include "sim/devices/spi_flash/spi_flash.h"
#include "sim/devices/voltage_source/voltage_source.h"

namespace sim {

namespace {

using Kind = SettingType::Kind;

constexpr std::string_view kMlx90640Address = "0x33";  // as the sensor leaves the factory
constexpr std::string_view kEepromAddress = "0x50";    // a 24LC256 with A2-A0 tied low

const SettingType kKey{"key", Kind::Key, "the interactive key (after Ctrl-A) that toggles it"};

std::string lineProblem(std::string_view text) {
    try {
        parseLineSetting(text);
        return {};
    } catch (const LineSettingError& e) {
        return e.what();
    }
}

// A terminal's own baud rate and frame; one without takes the command line's (--line).
const SettingType kLine{.name = SerialConsole::kLineSetting,
                        .kind = Kind::Text,
                        .meaning = "its baud rate and frame, such as \"9600,8N1\"",
                        .check = lineProblem,
                        .optional = true};
// A terminal on a UART sends the UART's receive line what it types and reads its transmit line.
const std::vector<TerminalType> kTerminalLines{{"tx", Drives::Both, "U#RX"}, {"rx", Drives::Nothing, "U#TX"}};

const std::vector<PartType> kTypes{
    {"rgb-led", {{"red"}, {"blue"}, {"green"}}, {}, RgbLed::build, {"led"}},
    {"push-button",
     {{"contact",
       Drives::Low,
       {},
       [](const PartSettings& s) { return s.is("to", PushSwitch::kToSupply) ? Drives::High : Drives::Low; }}},
     {kKey,
      {"to",
       Kind::Choice,
       "what the contact joins its pin to while pressed",
       "ground",
       {"ground", PushSwitch::kToSupply}}},
     PushSwitch::build},
    {"serial-console",
     kTerminalLines,
     {kLine},
     SerialConsole::build,
     {"console", "console_bytes", "console_errors", "console_lost"}},
    {"serial-terminal",
     kTerminalLines,
     {kLine,
      {.name = SerialConsole::kPtySetting,
       .kind = Kind::Flag,
       .meaning = "whether it is on a pseudo-terminal of its own",
       .fallback = "false"},
      {.name = "file", .kind = Kind::File, .meaning = "the file that what it receives is written to"}},
     SerialConsole::buildTerminal},
    {"serial-cable",
     // Each end reads one UART's transmit line and drives the other's receive line, which idles high.
     {{"a_tx", Drives::Nothing, "U#TX"},
      {"a_rx", Drives::Both, "U#RX"},
      {.name = "b_tx", .signal = "U#TX", .end = 1},
      {.name = "b_rx", .drives = Drives::Both, .signal = "U#RX", .end = 1}},
     {},
     SerialCable::build},
    {"keypad",
     {{"row0"}, {"row1"}, {"row2"}, {"row3"}, {"col0"}, {"col1"}, {"col2"}, {"col3"}},
     {},
     Keypad::build,
     {"keypad", "key"},
     "k"},
    {"seven-segment",
     {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}, {"g"}, {"dp"}, {"digit0"}, {"digit1"}, {"digit2"}, {"digit3"}},
     {},
     SevenSegmentDisplay::build,
     {"display"}},
    {"mlx90640",
     // It holds the clock low only when told to fail so; the data line is open drain.
     {{"scl", Drives::Low, "I2C#SCL"}, {"sda", Drives::Low, "I2C#SDA"}},
     {{"address", Kind::Address, "its address on the bus", kMlx90640Address}},
     Mlx90640::build,
     {"sensor"},
     "t"},
    {"i2c-eeprom",
     // Its data line is open drain; it never holds the clock. WP, when wired, is an input.
     {{"scl", Drives::Nothing, "I2C#SCL"}, {"sda", Drives::Low, "I2C#SDA"}, {.name = "wp", .optional = true}},
     {{"address", Kind::Address, "its address on the bus", kEepromAddress},
      {.name = "file", .kind = Kind::File, .meaning = "the file that keeps its contents between runs"}},
     I2cEeprom::build},
    {"led",
     {{"signal"}},
     {{"active", Kind::Choice, "the line's level that lights it", "high", {"high", Led::kActiveLow}},
      {"colour", Kind::Choice, "the colour it lights in", "red", {std::begin(Led::kColours), std::end(Led::kColours)}}},
     Led::build},
    {"piezo-buzzer", {{"signal"}}, {}, PiezoBuzzer::build},
    // Each holds its pin at a voltage, as a driver would; on an analog input (AIN0-AIN11) the
    // converters read it, on any other pin it reads high from half the supply up.
    {"potentiometer",
     {{"wiper", Drives::Both}},
     {{"key", Kind::Key, "the interactive key (after Ctrl-A) that takes its position"}},
     Potentiometer::build},
    // Parts on an SPI bus: each finds the bus on the nets of its clock and data terminals.
    {"pcd8544", {{"sclk"}, {"sdin"}, {"sce"}, {"dc"}, {"res"}}, {}, Pcd8544::build, {"lcd"}, "l"},
    // Its output is driven only while it sends, as CS# selects it.
    {"spi-flash", {{"sck"}, {"si"}, {"so", Drives::Both}, {"cs"}}, {}, SpiFlash::build, {"spi_flash"}},
    {"74hc595-leds", {{"srclk"}, {"ser"}, {"rclk"}}, {}, ShiftRegisterLeds::build, {"leds"}},
    {"voltage-source",
     {{"output", Drives::Both}},
     {{"key", Kind::Key, "the interactive key (after Ctrl-A) that takes its voltage"}},
     VoltageSource::build},
};

}  // namespace

std::span<const PartType> partTypes() { return kTypes; }

const PartType& partType(std::string_view name) {
    for (const PartType& t : kTypes)
        if (t.name == name) return t;
    throw std::out_of_range("no part type " + std::string(name));
}

Drives drivesOf(const Part& part, std::string_view terminal) {
    for (const PartType& type : kTypes)
        if (type.name == part.type)
            for (const TerminalType& t : type.terminals)
                if (t.name == terminal) return t.drivesBySettings ? t.drivesBySettings(part.settings) : t.drives;
    return Drives::Nothing;
}

}  // namespace sim
