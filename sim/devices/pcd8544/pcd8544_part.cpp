/*
 * Builds the display from its part's site, pairing the SPI bus of its clock and data terminals
 * with three control terminals.
 */
#include "sim/devices/part.h"
#include "sim/devices/pcd8544/pcd8544.h"

namespace sim {

std::unique_ptr<Device> Pcd8544::build(const PartSite& site) {
    return std::make_unique<Pcd8544>(site.name(), site.spiBus(site.terminal("sclk"), site.terminal("sdin")),
                                     site.terminal("sce"), site.terminal("dc"), site.terminal("res"));
}

}  // namespace sim
