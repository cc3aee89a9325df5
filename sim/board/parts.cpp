/*
 * Holds the table that pairs a part's name with a function building its device. Each function
 * receives the board, for its clock, buses and ports, and a lookup that turns the part's own
 * terminal names into terminals. The devices keep working through these after the function
 * returns, so the board and its terminals must outlive them.
 */
#include "sim/board/parts.h"

#include "sim/board/board.h"
#include "sim/devices/keypad/keypad.h"
#include "sim/devices/mlx90640/mlx90640.h"
#include "sim/devices/pin_probe/pin_probe.h"
#include "sim/devices/push_switch/push_switch.h"
#include "sim/devices/rgb_led/rgb_led.h"
#include "sim/devices/serial_console/serial_console.h"
#include "sim/devices/seven_segment/seven_segment.h"

namespace sim {

namespace {

using TerminalOf = std::function<Terminal&(std::string_view)>;

constexpr std::uint8_t kSensorAddress = 0x33;  // the MLX90640's 7-bit address on I2C3, as shipped

// Both switches share this builder and differ only in name and key; each has the single terminal
// "contact".
std::unique_ptr<Device> pushSwitch(std::string_view name, const TerminalOf& terminal, char key) {
    return std::make_unique<PushSwitch>(std::string(name), terminal("contact"), key);
}

// Terminals named prefix0, prefix1, ...
template <std::size_t N>
std::array<Terminal*, N> numbered(const TerminalOf& terminal, std::string_view prefix) {
    // N comes from the device's own constant, so the wiring must name a terminal for every index:
    // with prefix "row" and N = 4 the lookups are row0 to row3.
    std::array<Terminal*, N> terminals{};
    for (std::size_t n = 0; n < N; ++n) terminals[n] = &terminal(std::string(prefix) + std::to_string(n));
    return terminals;
}

}  // namespace

const std::vector<PartModel>& partModels() {
    // Built on the first call and shared by all later ones, so the functions keep no board of
    // their own and take it as an argument.
    static const std::vector<PartModel> models{
        {"RGB LED",
         [](Board&, const TerminalOf& t) {
             return std::make_unique<RgbLed>("RGB LED", t("red"), t("blue"), t("green"));
         }},
        {"SW1", [](Board&, const TerminalOf& t) { return pushSwitch("SW1", t, '1'); }},
        {"SW2", [](Board&, const TerminalOf& t) { return pushSwitch("SW2", t, '2'); }},
        {"console",
         [](Board& board, const TerminalOf& t) {
             Terminal& tx = t("tx");
             Terminal& rx = t("rx");
             tx.drive(Drive::High);  // the terminal's transmit line idles high
             // The lambdas refer to the terminals themselves, not to the local names tx and rx, so
             // they stay valid after this function returns. They ask routed() at each call, so a
             // later change of pin muxing is noticed.
             return std::make_unique<SerialConsole>(
                 "console", board.clock, board.uart0, [&tx] { return tx.routed(); }, [&rx] { return rx.routed(); });
         }},
        {"keypad",
         [](Board& board, const TerminalOf& t) {
             return std::make_unique<Keypad>("keypad", board.clock, numbered<Keypad::kRows>(t, "row"),
                                             numbered<Keypad::kColumns>(t, "col"));
         }},
        {"display",
         [](Board& board, const TerminalOf& t) {
             // The position in this array tells the display which segment a terminal is, so the
             // order a to g, then dp, must stay.
             return std::make_unique<SevenSegmentDisplay>(
                 "display", board.clock,
                 std::array{&t("a"), &t("b"), &t("c"), &t("d"), &t("e"), &t("f"), &t("g"), &t("dp")},
                 numbered<SevenSegmentDisplay::kDigits>(t, "digit"));
         }},
        {"sensor",
         [](Board& board, const TerminalOf& t) {
             return std::make_unique<Mlx90640>("sensor", board.clock, board.i2c3Bus, kSensorAddress, t("scl"));
         }},
        {"pins",
         [](Board& board, const TerminalOf&) {
             // The probe takes no terminals: it looks up nets and pin functions through the board
             // by PinId. The trailing true has it built whatever the wiring.
             return std::make_unique<PinProbe>(
                 "pins", [&board](PinId pin) -> Net& { return board.net(pin); },
                 [&board](PinId pin) { return board.gpio(pin.port).pinFunction(pin.pin); });
         },
         true},
    };
    return models;
}

}  // namespace sim
