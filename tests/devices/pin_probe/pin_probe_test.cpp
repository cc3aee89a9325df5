// The test bench's probe on every pin, on a real image: scenario steps drive and check pins, and
// the state lists every pin's level and function.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "sim/api/simulation.h"
#include "sim/board/board.h"
#include "sim/devices/pin_probe/pin_probe.h"
#include "sim/frontends/scenario.h"
#include "sim/frontends/scenario_runner.h"
#include "sim/time/cycle_model.h"
#include "tests/e2e/process.h"

namespace sim {
namespace {

// Runs scenario text against the `sample` firmware image, comparing the outcome and the exact
// failure text, and then reads pin state as JSON. Steps are parsed against the devices of the
// simulation that will run them, so the Simulation has to exist before the parse. Each test builds
// its own, and the scenario table builds one per row, so neither pin levels nor simulated time
// carry over. The later tests also act on the simulation directly, through an event on the board
// clock or a timed run.
struct ScenarioCase {
    const char* name;
    const char* steps;
    bool passes;
    // Compared only when `passes` is false, so passing rows leave it empty. It starts with the
    // line number of the failing step and omits the final newline. In the last row, a 1 ms wait
    // plus a 2 ms window gives the "at 3ms".
    const char* message;  // the failure's, after "t.scn:"
};

TEST(PinSteps, SetFloatExpectPinAndResetInScenarios) {
    const ScenarioCase cases[] = {
        {"a pin nobody drives floats",
         "expect pin PB5 z\nset PB5 high\nexpect pin PB5 high\nfloat PB5\nexpect pin PB5 z\n", true, ""},
        {"the switch pull-ups once sample sets them", "expect pin PF4 z\nexpect pin PF4 high within 1ms\n", true, ""},
        {"a level held only between two checks counts",
         "wait 200ms\npress SW1 for 150ms\nexpect pin PF3 high within 20ms\n", true, ""},
        {"driving SW2's pin low as a press",
         "wait 200ms\nset PF0 low\nwait 150ms\nfloat PF0\nexpect led off within 1s\n", true, ""},
        {"reset: the LED goes dark, the held switch stays down",
         "press SW1 for 150ms\nexpect led green within 20ms\npress SW1\nreset\nexpect pin PF3 z\nexpect pin PF4 low\n",
         true, ""},
        {"an expected level that never comes", "wait 1ms\nexpect pin PF1 high within 2ms\n", false,
         "2: expected PF1 high within 2ms, it is low (at 3ms)"},
    };
    for (const ScenarioCase& c : cases) {
        Simulation sim(e2e::firmwareImage("sample"));
        std::ostringstream errors;
        const front::ScenarioOutcome outcome =
            front::runScenario(sim, front::parseScenario(c.steps, "t.scn", sim.devices()), errors);
        EXPECT_EQ(outcome, c.passes ? front::ScenarioOutcome::Passed : front::ScenarioOutcome::ExpectationFailed)
            << c.name << ": " << errors.str();
        if (!c.passes) {
            EXPECT_EQ(errors.str(), std::string("t.scn:") + c.message + "\n") << c.name;
        }
    }
}

TEST(PinSteps, AnExpectationHoldsAtTheCycleThePinChanges) {
    Simulation sim(e2e::firmwareImage("sample"));
    auto& probe = sim.device<PinProbe>("pins");
    // 37 cycles past a millisecond; PB5 is not digitally enabled: no port sees it.
    const Time cycle = kResetCycle;
    const Time at = milliseconds(1) + cycle * 37;
    // Scheduled before the scenario starts, because runScenario() is what moves the clock. The 2
    // ms window opens at time 0 and so contains this event.
    sim.board().clock.schedule(at, [&] { probe.drive({'B', 5}, Drive::High); });
    const std::string text = "expect pin PB5 high within 2ms\n";
    std::ostringstream errors;
    ASSERT_EQ(front::runScenario(sim, front::parseScenario(text, "t.scn", sim.devices()), errors),
              front::ScenarioOutcome::Passed)
        << errors.str();
    // At the first instruction boundary after the change, not at the next poll of the wait.
    EXPECT_GE(sim.now(), at);
    // The lower bound above catches a wait that ends before the drive; this one allows the
    // overshoot of a single instruction, since the change can fall in the middle of one.
    EXPECT_LE(sim.now(), at + cycle * cycles::kLongestInstruction);
}

TEST(PinState, LevelsAndFunctionsOfEveryPin) {
    Simulation sim(e2e::firmwareImage("sample"));
    // Gives the firmware time to set up its pins; PF4, for one, floats at reset and reads high
    // only after that.
    sim.runFor(milliseconds(10));
    const std::string state = sim.stateJson();
    // Matched as substrings, so the order of the pins is free but the spelling of each entry is
    // not. PE0 and PD0 show that level and function are independent: both are disabled, yet one
    // floats and the other is high.
    for (const char* pin :
         {R"("PF1":{"level":"low","function":"gpio_out"})", R"("PF4":{"level":"high","function":"gpio_in"})",
          R"("PA1":{"level":"z","function":"U0TX"})", R"("PC0":{"level":"high","function":"TCK"})",
          R"("PE0":{"level":"z","function":"disabled"})", R"("PD0":{"level":"high","function":"disabled"})"})
        EXPECT_NE(state.find(pin), std::string::npos) << pin << " in " << state;
    EXPECT_NE(state.find(R"("sw1":{"pressed":false},"sw2":{"pressed":false})"), std::string::npos) << state;
}

}  // namespace
}  // namespace sim
