/*
 * Builds a voltage source from its site's name, output terminal and key setting.
 */
#include "sim/devices/part.h"
#include "sim/devices/voltage_source/voltage_source.h"

namespace sim {

std::unique_ptr<Device> VoltageSource::build(const PartSite& site) {
    return std::make_unique<VoltageSource>(site.name(), site.terminal("output"), site.settings().key);
}

}  // namespace sim
