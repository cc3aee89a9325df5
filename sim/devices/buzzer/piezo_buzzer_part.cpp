/*
 * Builds the buzzer from its place on the board, wired through the "signal" terminal.
 */
#include "sim/devices/buzzer/piezo_buzzer.h"
#include "sim/devices/part.h"

namespace sim {

std::unique_ptr<Device> PiezoBuzzer::build(const PartSite& site) {
    return std::make_unique<PiezoBuzzer>(site.name(), site.clock(), site.terminal("signal"));
}

}  // namespace sim
