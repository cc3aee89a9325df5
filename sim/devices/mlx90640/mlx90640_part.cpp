/*
 * Builds the sensor from a part's site, where its scl and sda terminals also pick the I2C bus it
 * joins.
 */
#include "sim/devices/mlx90640/mlx90640.h"
#include "sim/devices/part.h"

namespace sim {

std::unique_ptr<Device> Mlx90640::build(const PartSite& site) {
    Terminal& scl = site.terminal("scl");
    Terminal& sda = site.terminal("sda");
    return std::make_unique<Mlx90640>(site.name(), site.clock(), site.i2cBus(scl, sda), site.settings().address, scl,
                                      sda);
}

}  // namespace sim
