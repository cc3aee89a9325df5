/*
 * Builds the EEPROM from its part's wires and settings.
 */
#include "sim/devices/i2c_eeprom/i2c_eeprom.h"
#include "sim/devices/part.h"

namespace sim {

std::unique_ptr<Device> I2cEeprom::build(const PartSite& site) {
    Terminal& scl = site.terminal("scl");
    Terminal& sda = site.terminal("sda");
    // Stays null unless a wire of the part names "wp"; the device then takes each write as
    // unprotected.
    Terminal* writeProtect = nullptr;
    for (const Wire& wire : site.part().wires)
        if (wire.terminal == "wp") writeProtect = &site.terminal("wp");
    return std::make_unique<I2cEeprom>(site.name(), site.clock(), site.i2cBus(scl, sda), site.settings().address,
                                       site.settings().file, writeProtect, &sda);
}

}  // namespace sim
