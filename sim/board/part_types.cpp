#include "sim/board/part_types.h"

#include "sim/devices/buzzer/piezo_buzzer.h"
#include "sim/devices/keypad/keypad.h"
#include "sim/devices/led/led.h"
#include "sim/devices/mlx90640/mlx90640.h"
#include "sim/devices/potentiometer/potentiometer.h"
#include "sim/devices/push_switch/push_switch.h"
#include "sim/devices/rgb_led/rgb_led.h"
#include "sim/devices/serial_console/serial_console.h"
#include "sim/devices/seven_segment/seven_segment.h"
#include "sim/devices/voltage_source/voltage_source.h"

namespace sim {

namespace {

using Kind = SettingType::Kind;

constexpr std::string_view kMlx90640Address = "0x33";  // as the sensor leaves the factory

const SettingType kKey{"key", Kind::Key, "the interactive key (after Ctrl-A) that toggles it"};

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
     {{"tx", Drives::Both, "U#RX"}, {"rx", Drives::Nothing, "U#TX"}},
     {},
     SerialConsole::build,
     {"console", "console_bytes", "console_errors", "console_lost"}},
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
    {"voltage-source",
     {{"output", Drives::Both}},
     {{"key", Kind::Key, "the interactive key (after Ctrl-A) that takes its voltage"}},
     VoltageSource::build},
};

}  // namespace

std::span<const PartType> partTypes() { return kTypes; }

}  // namespace sim
