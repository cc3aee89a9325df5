/*
 * Builds the LED from its part's signal terminal, with active level and colour taken from the
 * settings.
 */
#include "sim/devices/led/led.h"
#include "sim/devices/part.h"

namespace sim {

std::unique_ptr<Device> Led::build(const PartSite& site) {
    return std::make_unique<Led>(site.name(), site.clock(), site.terminal("signal"),
                                 site.settings().is("active", kActiveLow), site.settings().choice("colour"));
}

}  // namespace sim
