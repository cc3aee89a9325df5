/*
 * Creates the RGB LED from its part's site, looking up its three colour terminals by name.
 */
#include "sim/devices/part.h"
#include "sim/devices/rgb_led/rgb_led.h"

namespace sim {

std::unique_ptr<Device> RgbLed::build(const PartSite& site) {
    return std::make_unique<RgbLed>(site.name(), site.clock(), site.terminal("red"), site.terminal("blue"),
                                    site.terminal("green"));
}

}  // namespace sim
