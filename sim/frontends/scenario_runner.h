#pragma once
// Runs a scenario's steps on a simulation and checks its expectations.
#include <ostream>

#include "sim/api/simulation.h"
#include "sim/frontends/scenario.h"

namespace sim::front {

// True when every expectation held. Stops at the first one that does not and writes
// "file:line: message" to `errors`.
bool runScenario(Simulation& simulation, const Scenario& scenario, std::ostream& errors);

}  // namespace sim::front
