#pragma once
// A run that ended with the firmware crashed, told in one line: what happened, the fault status
// registers, the faulting address where the core recorded one, and the stacked PC with the
// function that holds it.
#include <optional>
#include <string>

#include "sim/api/simulation.h"

namespace sim::front {

// The line (without a line feed), or nullopt when the firmware has not crashed.
std::optional<std::string> crashReport(const Simulation& simulation);

}  // namespace sim::front
