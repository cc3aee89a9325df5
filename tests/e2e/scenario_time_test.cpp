// A scenario's time: steps end where the scenario's own exact clock says, however many there are
// and however they round to cycles.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <vector>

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
        Time end;
    } cases[] = {
        {"wait 1us", 100'000, milliseconds(100)},
        {"wait 100ns", 1'000, microseconds(100)},           // 1.6 cycles each
        {"wait 93.75ns", 3, picoseconds(281'250)},          // 4.5 cycles: the clock stops between two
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

// lumapad's display after a colour command: the counter, a 0 and the colour code.
constexpr const char* kAfterColourRed = R"(expect console "SPEED = { 0,1,2,4,8,16,32}\n\r>" within 50ms
type "color red\r"
expect console "color red\n\r>" within 200ms
)";

struct ScenarioEnd {
    ScenarioOutcome outcome;
    Time before;  // when the last step began
    Time end;
    std::string errors;
};

// Runs `prefix`, then the one step `last`.
ScenarioEnd runLastStep(const std::string& prefix, const std::string& last) {
    Simulation simulation(e2e::firmwareImage("lumapad"));
    std::ostringstream errors;
    const auto run = [&](const std::string& text) {
        return runScenario(simulation, parseScenario(text, "t.scn", simulation.devices()), errors);
    };
    if (run(prefix) != ScenarioOutcome::Passed) return {ScenarioOutcome::ExpectationFailed, {}, {}, errors.str()};
    const Time before = simulation.now();
    const ScenarioOutcome outcome = run(last);
    return {outcome, before, simulation.now(), errors.str()};
}

TEST(ScenarioTime, ADisplayExpectationEndsWhenTheDisplayBeganToMatch) {
    const std::string changing = kAfterColourRed;        // the display still reads 0000
    const std::string shown = changing + "wait 50ms\n";  // it reads 0104 already
    // The moment the display first reads 0104 after the command, whatever the window.
    const ScenarioEnd first = runLastStep(changing, "expect display \"0104\" within 2s\n");
    ASSERT_EQ(first.outcome, ScenarioOutcome::Passed) << first.errors;
    ASSERT_GT(first.end, first.before) << "the display changes after the prompt";
    const struct {
        const std::string& prefix;
        const char* window;
        Time end;  // from the step's start
    } cases[] = {
        {changing, "30ms", first.end - first.before},
        {changing, "100ms", first.end - first.before},
        {shown, "1us", {}},
        {shown, "30ms", {}},
        {shown, "2s", {}},
    };
    for (const auto& c : cases) {
        const ScenarioEnd r = runLastStep(c.prefix, std::string("expect display \"0104\" within ") + c.window + "\n");
        EXPECT_EQ(r.outcome, ScenarioOutcome::Passed) << c.window << r.errors;
        EXPECT_EQ(r.end - r.before, c.end) << c.window << (&c.prefix == &shown ? " (shown already)" : "");
    }
    // Just before that moment the display did not read 0104 yet, and a window that ends there fails
    // at its end.
    const Time shortWindow = first.end - first.before - microseconds(1);
    const ScenarioEnd early = runLastStep(
        changing, "expect display \"0104\" within " + std::to_string(shortWindow / microseconds(1)) + "us\n");
    EXPECT_EQ(early.outcome, ScenarioOutcome::ExpectationFailed);
    EXPECT_NE(early.errors.find("it shows \""), std::string::npos) << early.errors;
    EXPECT_EQ(early.errors.find("it shows \"0104\""), std::string::npos) << early.errors;
    EXPECT_LT(early.end, first.end);
}

// The I2C lines' edges do not stop the core; a wait for one of them ends at the core's next
// access or event after it, within the byte it belongs to (nine SCL periods of thermal's 40 cycles).
TEST(ScenarioTime, AWaitForABusLineEndsWithinTheByteOfItsEdge) {
    Simulation simulation(e2e::firmwareImage("thermal"));
    std::optional<Time> firstLow;
    const std::vector<Subscription> watching = simulation.watchPins([&](PinId pin, const Net::Change& c) {
        if (pin == PinId{'D', 1} && c.level == Level::Low && !firstLow) firstLow = c.at;
    });
    std::ostringstream errors;
    const Scenario scenario = parseScenario("expect pin PD1 low within 200ms\n", "t.scn", simulation.devices());
    ASSERT_EQ(runScenario(simulation, scenario, errors), ScenarioOutcome::Passed) << errors.str();
    ASSERT_TRUE(firstLow) << "the first START";
    EXPECT_GE(simulation.now(), *firstLow);
    EXPECT_LE(simulation.now(), *firstLow + kResetCycle * (9 * 40));
}

}  // namespace
}  // namespace sim::front
