#pragma once
// boardsim's interactive mode: the user's terminal is the board's serial console.
#include "sim/api/simulation.h"
#include "sim/frontends/options.h"

namespace sim::front {

// Runs until the user quits (Ctrl-A q, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE) or the core locks
// up; returns the exit status.
int runInteractive(Simulation& simulation, const Options& options);

}  // namespace sim::front
