#pragma once
// SIGINT and SIGTERM, caught from the first thing boardsim does until it exits: a signal is
// only noted, and each front end acts on it at its next look, so that one arriving while the
// image still loads, or while the report is written, ends the run as one arriving mid-run does.
// Interrupted system calls are restarted, so that a signal fails no read or write.

namespace sim::front {

void catchStopSignals();
// The first stop signal that came, or 0.
int stopSignal();
// The same handler for the signals that end an interactive session as well (SIGHUP, SIGQUIT,
// SIGPIPE: output to a reader that has gone ends it like a quit).
void catchQuitSignals();

}  // namespace sim::front
