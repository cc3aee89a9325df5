#include "sim/frontends/batch.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include "sim/frontends/crash_report.h"
#include "sim/frontends/duration.h"
#include "sim/frontends/exit_status.h"
#include "sim/frontends/scenario_runner.h"
#include "sim/frontends/stop_signals.h"
#include "sim/input/user_text.h"

namespace sim::front {

namespace {

// How often, in simulated time, the run looks at signals and passes its output on. Rare enough
// to cost nothing next to the instructions in between; a signal is seen within a few
// milliseconds of host time even on the slowest images.
constexpr Time kServiceInterval = milliseconds(10);

// SIGPIPE ignored for the rest of the run, so that a reader that has gone shows as a failed write.
void ignoreBrokenPipes() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

// Why the run ended before its time; thrown from a clock event, it ends the emulator's run.
struct Stopped {
    int signal = 0;       // the signal that stopped it, or 0
    std::string failure;  // otherwise the output that failed and why
};

// Read at once after the failed write, before another call can change errno.
std::string outputFailure() { return std::string("writing the console output failed: ") + std::strerror(errno); }

// The run's periodic look at signals, at its output and at the pseudo-terminal's input.
class Service {
public:
    Service(Simulation& sim, std::ostream& out, PtyConsole* pty)
        : sim_(sim), out_(out), pty_(pty), periodic_(sim.every(kServiceInterval, [this] { check(); })) {}
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    void check() {
        if (const int signal = stopSignal()) throw Stopped{signal, {}};
        if (!out_.flush()) throw Stopped{0, outputFailure()};
        // Input waits in the pseudo-terminal while the board has not taken what came before.
        if (pty_ && sim_.console().pendingInput() < PtyConsole::kReadLimit) sim_.type(pty_->read());
    }

private:
    Simulation& sim_;
    std::ostream& out_;
    PtyConsole* pty_;
    const Subscription periodic_;  // last: it calls check(), which needs the members above
};

// To `file`, else to `out` (none: stdout failed) on a line of its own after whatever the
// firmware sent there. False when the file could not be written.
bool writeState(const Simulation& sim, ReplacedFile* file, std::ostream* out, bool consoleElsewhere,
                std::ostream& errors) {
    const std::string state = sim.stateJson() + '\n';
    if (file) {
        file->stream() << state;
        if (file->commit()) return true;
        errors << "boardsim: cannot write the state to " << shown(file->path(), kShownPath) << ": "
               << std::strerror(errno) << "\n";
        return false;
    }
    if (!out) return true;
    const std::string& console = sim.consoleOutput();
    if (!consoleElsewhere && !console.empty() && console.back() != '\n') *out << '\n';
    *out << state;
    return true;
}

}  // namespace

int runBatch(Simulation& sim, const Options& options, const Scenario* scenario, ReplacedFile* stateFile,
             std::ostream& out, std::ostream& errors, PtyConsole* pty, debug::GdbServer* gdb) {
    catchStopSignals();
    ignoreBrokenPipes();
    const Subscription echo = sim.consoleBytes().subscribe([&](Time, char c) {
        if (pty)
            pty->write(std::string(1, c));
        else
            out.put(c);
    });
    const Subscription contention = sim.contentionStarted().subscribe([&](const Contention& c) {
        errors << "boardsim: contention on " << c.net << " at " << formatTime(c.at) << ": " << c.drivers << "\n";
    });
    ScenarioOutcome outcome = ScenarioOutcome::Passed;
    Stopped stopped;
    try {
        Service service(sim, out, pty);
        service.check();  // a signal that came while the run was being prepared
        // Simulated time stands still while the debugger holds the core: look meanwhile.
        const Subscription whileHalted = gdb ? gdb->waiting.subscribe([&] { service.check(); }) : Subscription{};
        if (scenario) outcome = runScenario(sim, *scenario, errors);
        if (outcome == ScenarioOutcome::Passed && options.runFor) sim.runFor(*options.runFor);
        service.check();
    } catch (const Stopped& s) {
        stopped = s;
    }

    // A crash explains a failed expectation too, and its status wins.
    int status = outcome == ScenarioOutcome::ExpectationFailed ? kExitExpectationFailed : kExitOk;
    if (const auto exited = sim.exitStatus(); exited && status == kExitOk) status = *exited;
    if (const auto crash = crashReport(sim)) {
        errors << "boardsim: " << *crash << "\n";
        status = kExitCrashed;
    }
    if (stopped.signal) {
        errors << "boardsim: stopped by SIG" << sigabbrev_np(stopped.signal) << " at " << formatTime(sim.now()) << "\n";
        status = kExitSignalled + stopped.signal;
    }
    // A run stopped by a signal gives its state too, for whoever stopped it.
    if ((options.state || stopped.signal) &&
        !writeState(sim, stateFile, stopped.failure.empty() ? &out : nullptr, pty != nullptr, errors) &&
        status == kExitOk)
        status = kExitBadInput;
    if (stopped.failure.empty() && !out.flush()) stopped.failure = outputFailure();
    if (!stopped.failure.empty()) {
        errors << "boardsim: " << stopped.failure << "\n";
        if (status == kExitOk) status = kExitBadInput;
    }
    return status;
}

}  // namespace sim::front
