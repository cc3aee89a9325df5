/*
 * Builds a SerialConsole for a part on the board, as the console or as another terminal, with the
 * UART found behind the part's tx terminal.
 */
#include "sim/devices/part.h"
#include "sim/devices/serial_console/serial_console.h"

namespace sim {

namespace {

std::unique_ptr<Device> buildAs(const PartSite& site, SerialConsole::Role role) {
    Terminal& tx = site.terminal("tx");
    Terminal& rx = site.terminal("rx");
    tx.drive(Drive::High);  // the terminal's transmit line idles high
    // The pair crosses over: the part's tx feeds the UART's receive pin, so its routing is passed
    // as receiveRouted, and rx's as transmitRouted.
    auto terminal = std::make_unique<SerialConsole>(
        site.name(), site.clock(), site.blockBehind<Uart>(tx), [&tx] { return tx.routed(); },
        [&rx] { return rx.routed(); }, role);
    if (site.settings().has(SerialConsole::kLineSetting))
        terminal->setLine(parseLineSetting(site.settings().choice(SerialConsole::kLineSetting)));
    return terminal;
}

}  // namespace

std::unique_ptr<Device> SerialConsole::build(const PartSite& site) { return buildAs(site, Role::Console); }

std::unique_ptr<Device> SerialConsole::buildTerminal(const PartSite& site) { return buildAs(site, Role::Terminal); }

}  // namespace sim
