#pragma once
// boardsim's interactive mode: the user's terminal is the board's serial console, or shows the
// status line and takes the simulator's keys while the console is on a pseudo-terminal.
#include "sim/api/simulation.h"
#include "sim/debug/gdb_server.h"
#include "sim/frontends/options.h"
#include "sim/frontends/pty_console.h"

namespace sim::front {

// Runs until the user quits (Ctrl-A q, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE) or the core locks
// up; returns the exit status (a crash is told on stderr and gives kExitCrashed). With `pty`, the console's bytes go
// there instead of the terminal.
// With `gdb`, the keys, the console and the status line keep working while the debugger holds
// the core.
int runInteractive(Simulation& simulation, const Options& options, PtyConsole* pty = nullptr,
                   debug::GdbServer* gdb = nullptr);

}  // namespace sim::front
