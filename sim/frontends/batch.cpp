#include "sim/frontends/batch.h"

#include "sim/frontends/crash_report.h"
#include "sim/frontends/exit_status.h"
#include "sim/frontends/scenario_runner.h"

namespace sim::front {

int runBatch(Simulation& sim, const Options& options, const Scenario* scenario, std::ostream& out,
             std::ostream& errors) {
    const Subscription echo = sim.consoleBytes().subscribe([&](Cycles, char c) { out.put(c); });
    ScenarioOutcome outcome = ScenarioOutcome::Passed;
    if (scenario) outcome = runScenario(sim, *scenario, errors);
    if (outcome == ScenarioOutcome::Passed && options.runFor) sim.runFor(*options.runFor);
    // A crash explains a failed expectation too, and its status wins.
    int status = outcome == ScenarioOutcome::ExpectationFailed ? kExitExpectationFailed : kExitOk;
    if (const auto crash = crashReport(sim)) {
        errors << "boardsim: " << *crash << "\n";
        status = kExitCrashed;
    }
    if (options.state) {
        // The state goes on a line of its own, after whatever the firmware sent.
        const std::string& console = sim.consoleOutput();
        if (!console.empty() && console.back() != '\n') out << '\n';
        out << sim.stateJson() << '\n';
    }
    out.flush();
    return status;
}

}  // namespace sim::front
