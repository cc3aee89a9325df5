#include "sim/frontends/batch.h"

#include "sim/frontends/duration.h"
#include "sim/frontends/exit_status.h"
#include "sim/frontends/scenario_runner.h"

namespace sim::front {

int runBatch(Simulation& sim, const Options& options, const Scenario* scenario, std::ostream& out,
             std::ostream& errors) {
    const Subscription echo = sim.consoleBytes().subscribe([&](Cycles, char c) { out.put(c); });
    int status = kExitOk;
    if (scenario && !runScenario(sim, *scenario, errors)) status = kExitExpectationFailed;
    if (status == kExitOk && options.runFor) sim.runFor(*options.runFor);
    if (sim.emulator().lockedUp()) {
        const auto& lockup = *sim.emulator().lockup();
        errors << "boardsim: the core locked up at " << formatDuration(lockup.at) << ": " << lockup.cause << "\n";
        if (status == kExitOk) status = kExitLockedUp;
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
