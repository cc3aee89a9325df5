/*
 * Builds the flash from its part's site: the sck and si terminals choose the bus, cs and so
 * connect directly.
 */
#include "sim/devices/part.h"
#include "sim/devices/spi_flash/spi_flash.h"

namespace sim {

std::unique_ptr<Device> SpiFlash::build(const PartSite& site) {
    return std::make_unique<SpiFlash>(site.name(), site.clock(), site.spiBus(site.terminal("sck"), site.terminal("si")),
                                      site.terminal("cs"), site.terminal("so"));
}

}  // namespace sim
