// A scenario's time: steps end where the scenario's own exact clock says, however many there are
// and however they round to cycles.
#include <gtest/gtest.h>

#include <sstream>

#include "process.h"
#include "sim/api/simulation.h"
#include "sim/frontends/scenario.h"
#include "sim/frontends/scenario_runner.h"

namespace sim::front {
namespace {

TEST(ScenarioTime, ShortStepsAddUpWithoutDrift) {
    const struct {
        const char* step;
        int repeats;
        Cycles end;
    } cases[] = {
        {"wait 1us", 100'000, milliseconds(100)},
        {"wait 100ns", 1'000, microseconds(100)},           // 1.6 cycles each
        {"wait 93.75ns", 3, 5},                             // 1.5 cycles each: 4.5 rounds up to 5
        {"press SW2 for 0.1us", 1'000, microseconds(100)},  // holds run on the same clock
    };
    for (const auto& c : cases) {
        std::string text;
        for (int n = 0; n < c.repeats; ++n) text += std::string(c.step) + "\n";
        Simulation simulation(e2e::firmwareImage("sample"));
        std::ostringstream errors;
        EXPECT_EQ(runScenario(simulation, parseScenario(text, "t.scn", simulation.devices()), errors),
                  ScenarioOutcome::Passed);
        EXPECT_EQ(simulation.now(), c.end) << c.step;
    }
}

}  // namespace
}  // namespace sim::front
