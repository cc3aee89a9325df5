#pragma once
// boardsim's batch mode: a scenario and/or a fixed stretch of simulated time, then the report.
#include <ostream>

#include "sim/api/simulation.h"
#include "sim/debug/gdb_server.h"
#include "sim/frontends/options.h"
#include "sim/frontends/pty_console.h"
#include "sim/frontends/replaced_file.h"
#include "sim/frontends/scenario.h"

namespace sim::front {

// Runs `scenario` (if any), then options.runFor (if set). Console output goes to `out` as it
// arrives (to `pty` instead when given, whose input is typed as it comes), then the JSON state
// line with options.state (or the state to `stateFile`, options.stateFile opened).
// SIGINT and SIGTERM stop the run early and give the state even without options.state; a failed
// write to `out` stops it too, also while `gdb` holds the core. Returns the exit status
// (exit_status.h).
int runBatch(Simulation& simulation, const Options& options, const Scenario* scenario, ReplacedFile* stateFile,
             std::ostream& out, std::ostream& errors, PtyConsole* pty = nullptr, debug::GdbServer* gdb = nullptr);

}  // namespace sim::front
