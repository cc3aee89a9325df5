#include "sim/board/board.h"
#include "sim/board/wiring.h"
#include "sim/devices/mlx90640/mlx90640.h"

namespace sim {

std::unique_ptr<Device> Mlx90640::build(const PartSite& site) {
    return std::make_unique<Mlx90640>(site.name(), site.board.clock, site.board.i2c3Bus, site.part.settings.address,
                                      site.terminal("scl"), site.terminal("sda"));
}

}  // namespace sim
