#pragma once
// boardsim --web: the board in a web browser. The simulation keeps its own deterministic clock;
// the pages only pace it (speed, pause, resume) and give it the user's inputs, each applied at
// the simulated time between two slices of the run when it arrives.
#include <filesystem>

#include "sim/api/simulation.h"
#include "sim/debug/gdb_server.h"
#include "sim/frontends/options.h"

namespace sim::web {

// Serves the page for `sim` from `assets` on the address of options.webAddress until a quit
// signal; returns the exit status. A bad address throws front::UsageError, one that cannot be
// listened on std::runtime_error. While `gdb` holds the core the pages are still served, and a
// quit signal lets the core go.
int runWeb(Simulation& sim, const front::Options& options, const std::filesystem::path& assets,
           debug::GdbServer* gdb = nullptr);

}  // namespace sim::web
