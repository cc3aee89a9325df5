/*
 * Builds the LED register on the SPI bus of its srclk and ser terminals, with rclk as the latch.
 */
#include "sim/devices/part.h"
#include "sim/devices/shift_register_leds/shift_register_leds.h"

namespace sim {

std::unique_ptr<Device> ShiftRegisterLeds::build(const PartSite& site) {
    return std::make_unique<ShiftRegisterLeds>(site.name(), site.spiBus(site.terminal("srclk"), site.terminal("ser")),
                                               site.terminal("rclk"));
}

}  // namespace sim
