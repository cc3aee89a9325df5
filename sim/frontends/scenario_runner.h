#pragma once
// Runs a scenario's steps on a simulation and checks its expectations.
//
// The scenario keeps its own clock, exact to the picosecond, from the moment it starts: each
// step that lets time pass ends at the cycle nearest to its end on that clock, so steps never
// add up rounding errors (100,000 steps of "wait 1us" end exactly 100 ms after the start).
#include <ostream>

#include "sim/api/simulation.h"
#include "sim/frontends/scenario.h"

namespace sim::front {

enum class ScenarioOutcome {
    Passed,             // every step ran and every expectation held
    ExpectationFailed,  // "file:line: message" went to the error stream
    LockedUp,           // the core stopped for good; the remaining steps did not run
};

ScenarioOutcome runScenario(Simulation& simulation, const Scenario& scenario, std::ostream& errors);

}  // namespace sim::front
