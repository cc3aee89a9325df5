/*
 * Both installers share one handler, which does no more than store a signal's number for
 * stopSignal() to return.
 */
#include "sim/frontends/stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace sim::front {

namespace {

// A type that a handler may write while the program reads it.
volatile std::sig_atomic_t noted = 0;

void onStopSignal(int signal) {
    // Later signals do not replace the first.
    if (!noted) noted = signal;
}

void catchSignals(std::initializer_list<int> signals) {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : signals) sigaction(signal, &action, nullptr);
}

}  // namespace

void catchStopSignals() { catchSignals({SIGINT, SIGTERM}); }

int stopSignal() { return noted; }

void catchQuitSignals() { catchSignals({SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}); }

}  // namespace sim::front
