/*
 * Builds the potentiometer from its wiper terminal and the key in the part's settings.
 */
#include "sim/devices/part.h"
#include "sim/devices/potentiometer/potentiometer.h"

namespace sim {

std::unique_ptr<Device> Potentiometer::build(const PartSite& site) {
    return std::make_unique<Potentiometer>(site.name(), site.terminal("wiper"), site.settings().key);
}

}  // namespace sim
