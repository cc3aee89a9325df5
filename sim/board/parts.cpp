#include "sim/board/parts.h"

#include "sim/board/board.h"
#include "sim/devices/push_switch/push_switch.h"
#include "sim/devices/rgb_led/rgb_led.h"
#include "sim/devices/serial_console/serial_console.h"

namespace sim {

namespace {

using TerminalOf = std::function<Terminal&(std::string_view)>;

std::unique_ptr<Device> pushSwitch(std::string_view name, const TerminalOf& terminal) {
    return std::make_unique<PushSwitch>(std::string(name), terminal("contact"));
}

}  // namespace

const std::vector<PartModel>& partModels() {
    static const std::vector<PartModel> models{
        {"RGB LED",
         [](Board&, const TerminalOf& t) {
             return std::make_unique<RgbLed>("RGB LED", t("red"), t("blue"), t("green"));
         }},
        {"SW1", [](Board&, const TerminalOf& t) { return pushSwitch("SW1", t); }},
        {"SW2", [](Board&, const TerminalOf& t) { return pushSwitch("SW2", t); }},
        {"console",
         [](Board& board, const TerminalOf& t) {
             Terminal& tx = t("tx");
             Terminal& rx = t("rx");
             tx.drive(Drive::High);  // the terminal's transmit line idles high
             return std::make_unique<SerialConsole>(
                 "console", board.clock, board.uart0, [&tx] { return tx.routed(); }, [&rx] { return rx.routed(); });
         }},
    };
    return models;
}

}  // namespace sim
