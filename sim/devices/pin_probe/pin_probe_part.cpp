/*
 * Connects the probe to the board through two lookups, one for a pin's net and one for its current
 * function. Both capture the board by reference, so it must outlive the probe.
 */
#include "sim/board/board.h"
#include "sim/board/wiring.h"
#include "sim/devices/pin_probe/pin_probe.h"

namespace sim {

std::unique_ptr<Device> PinProbe::build(const PartSite& site) {
    Board& board = site.board;
    return std::make_unique<PinProbe>(
        site.name(), [&board](PinId pin) -> Net& { return board.net(pin); },
        [&board](PinId pin) { return board.gpio(pin.port).pinFunction(pin.pin); });
}

}  // namespace sim
