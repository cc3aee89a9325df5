/*
 * Builds the switch from its site; a "to" setting other than the supply, or none, gives a contact
 * to ground.
 */
#include "sim/devices/part.h"
#include "sim/devices/push_switch/push_switch.h"

namespace sim {

std::unique_ptr<Device> PushSwitch::build(const PartSite& site) {
    return std::make_unique<PushSwitch>(site.name(), site.terminal("contact"), site.settings().key,
                                        site.settings().is("to", kToSupply) ? Drive::High : Drive::Low);
}

}  // namespace sim
