#pragma once
// Accesses another bus master than the core (the µDMA) makes to the peripherals: the model's own
// read and write with their side effects, at the width asked. An access that nothing serves (no
// block there, its clock off, an offset without a register) is an error the master sees and
// handles itself; it is not the core's bus fault, so nothing is reported on the bus.
#include <cstdint>
#include <optional>

#include "sim/bus/bus.h"

namespace sim {

// `size` is 1, 2 or 4 and `address` a multiple of it.
std::optional<std::uint32_t> masterRead(Bus& bus, std::uint32_t address, unsigned size);
bool masterWrite(Bus& bus, std::uint32_t address, std::uint32_t value, unsigned size);

}  // namespace sim
