/*
 * Builds the probe with callbacks into `site`; the function lookup is kept, so `site` must outlive
 * the probe.
 */
#include "sim/devices/part.h"
#include "sim/devices/pin_probe/pin_probe.h"

namespace sim {

std::unique_ptr<Device> PinProbe::build(const PartSite& site) {
    return std::make_unique<PinProbe>(
        site.name(), [&site](PinId pin) -> Net& { return site.net(pin); },
        [&site](PinId pin) { return site.pinFunction(pin); });
}

}  // namespace sim
