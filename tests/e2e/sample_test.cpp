// sample end to end: the real image on the emulated board, driven through the switches and
// observed through the LED.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "board/startup_stack.h"
#include "process.h"
#include "sim/api/simulation.h"
#include "sim/frontends/scenario.h"
#include "sim/frontends/scenario_runner.h"

namespace sim {
namespace {

using Switch = Simulation::Switch;

constexpr Time kHold = milliseconds(150);  // longer than the program's 100 ms press wait
constexpr Time kSettle = milliseconds(5);  // for the loop to act on a release

class SampleTest : public ::testing::Test {
protected:
    void click(Switch s) {
        sim.press(s);
        sim.runFor(kHold);
        sim.release(s);
        sim.runFor(kSettle);
    }

    // Lengths of the LED's lit and dark halves from `from` on, skipping the half in progress
    // at `from` and the one in progress at the end.
    std::vector<Time> halfPeriods(Time from) const {
        const auto& history = sim.ledHistory();
        std::vector<Time> starts;
        for (const RgbLed::Change& c : history)
            if (c.at > from) starts.push_back(c.at);
        std::vector<Time> lengths;
        for (std::size_t n = 1; n < starts.size(); ++n) lengths.push_back(starts[n] - starts[n - 1]);
        return lengths;
    }

    // The half-period at the current setting, measured over a few blink cycles.
    Time measureHalfPeriod(Time window) {
        const Time from = sim.now();
        sim.runFor(window);
        const std::vector<Time> halves = halfPeriods(from);
        EXPECT_GE(halves.size(), 4u);
        if (halves.empty()) return {};
        const auto [shortest, longest] = std::minmax_element(halves.begin(), halves.end());
        EXPECT_LE(*longest - *shortest, *longest / 100 + microseconds(20)) << "halves differ";
        return *longest;
    }

    Simulation sim{e2e::firmwareImage("sample")};
};

TEST_F(SampleTest, LedStaysDarkUntilSw1IsFirstReleased) {
    sim.runFor(milliseconds(500));
    click(Switch::SW2);  // before any colour: changes only the half-period
    sim.press(Switch::SW1);
    sim.runFor(milliseconds(300));
    EXPECT_EQ(sim.ledColour(), 0);
    EXPECT_EQ(sim.ledHistory().size(), 1u) << "the LED lit before the first SW1 release";
    sim.release(Switch::SW1);
    EXPECT_TRUE(sim.waitForLed(1, kSettle));
    EXPECT_FALSE(sim.emulator().inFaultHandler());
}

TEST_F(SampleTest, Sw1StepsThroughTheSevenColoursOnRelease) {
    const int expected[] = {1, 2, 3, 4, 5, 6, 7, 1};  // green ... white, then green again
    for (const int colour : expected) {
        sim.press(Switch::SW1);
        sim.runFor(kHold);
        EXPECT_EQ(sim.ledColour(), 0) << "lit while SW1 is held";
        sim.release(Switch::SW1);
        EXPECT_TRUE(sim.waitForLed(colour, kSettle))
            << "expected " << RgbLed::colourName(colour) << ", showing " << sim.ledColourName();
    }
}

TEST_F(SampleTest, WaitsEndAtTheirTimeoutOrAtTheChange) {
    click(Switch::SW1);  // green, blinking
    const Time start = sim.now();
    EXPECT_FALSE(sim.waitForLed(4, milliseconds(50)));  // never red
    EXPECT_EQ(sim.now(), start + milliseconds(50));
    EXPECT_TRUE(sim.waitForLed(0, milliseconds(2000)));
    EXPECT_EQ(sim.now(), sim.ledHistory().back().at) << "stops at the change itself";
    EXPECT_FALSE(sim.waitForOutput("anything", milliseconds(1)));  // sample prints nothing
}

TEST_F(SampleTest, ColourChangesOnlyAfterThePressWait) {
    click(Switch::SW1);  // green
    sim.press(Switch::SW1);
    sim.runFor(milliseconds(50));  // released before the 100 ms wait is over
    sim.release(Switch::SW1);
    sim.runFor(milliseconds(120));
    EXPECT_TRUE(sim.waitForLed(2, milliseconds(10))) << "the release after the wait still counts";
}

TEST_F(SampleTest, Sw2HalvesTheBlinkHalfPeriodAndWraps) {
    click(Switch::SW1);
    const Time base = measureHalfPeriod(sim::milliseconds(6000));
    RecordProperty("half_period_1000_steps_us", std::to_string(base / microseconds(1)));
    // One wait step is nominally a millisecond; it must at least be of that order.
    EXPECT_GT(base, milliseconds(300));
    EXPECT_LT(base, milliseconds(3000));

    const int chain[] = {500, 250, 125, 62, 31, 0, 1000};
    for (const int steps : chain) {
        click(Switch::SW2);
        if (steps == 0) {
            // A steady colour: the LED goes off and on again every pass of the loop.
            const Time from = sim.now();
            sim.runFor(milliseconds(20));
            const std::vector<Time> halves = halfPeriods(from);
            ASSERT_GE(halves.size(), 10u);
            EXPECT_LT(*std::max_element(halves.begin(), halves.end()), microseconds(100));
            continue;
        }
        const Time window = std::max<Time>(base * steps / 1000 * 6, milliseconds(50));
        const Time half = measureHalfPeriod(window);
        const double expected = toSeconds(base) * steps / 1000;
        EXPECT_NEAR(toSeconds(half), expected, expected * 0.02 + toSeconds(microseconds(50))) << steps << " steps";
    }
}

TEST_F(SampleTest, RunsOnTheStartupStackWithoutFaults) {
    click(Switch::SW1);
    sim.runFor(milliseconds(100));
    const Simulation::State s = sim.state();
    EXPECT_FALSE(s.inFaultHandler);
    EXPECT_FALSE(s.inDefaultHandler);
    EXPECT_FALSE(s.lockedUp);
    ASSERT_TRUE(s.stackBytesUsed);
    EXPECT_GT(*s.stackBytesUsed, 0u);
    EXPECT_LE(*s.stackBytesUsed, STARTUP_STACK_BYTES);
    EXPECT_FALSE(s.function.empty());
}

// Same inputs, same run: every LED change at the same cycle and the same final state.
TEST(SampleDeterminism, TwoRunsOfOneScenarioAgree) {
    std::vector<std::string> states;
    std::vector<std::vector<RgbLed::Change>> histories;
    for (int run = 0; run < 2; ++run) {
        Simulation sim(e2e::firmwareImage("sample"));
        const front::Scenario scenario = front::loadScenario(e2e::scenarioFile("sample_colours.scn"), sim.devices());
        std::ostringstream errors;
        EXPECT_EQ(front::runScenario(sim, scenario, errors), front::ScenarioOutcome::Passed) << errors.str();
        states.push_back(sim.stateJson());
        histories.push_back(sim.ledHistory());
    }
    EXPECT_EQ(states[0], states[1]);
    EXPECT_EQ(histories[0], histories[1]);
    EXPECT_GT(histories[0].size(), 4u);
}

// Waiting in many short runs, as the scenario waits do, reaches the very state of one long run.
TEST(SampleDeterminism, RunningInSlicesChangesNothing) {
    Simulation whole(e2e::firmwareImage("sample"));
    Simulation sliced(e2e::firmwareImage("sample"));
    for (Simulation* sim : {&whole, &sliced}) sim->press(Simulation::Switch::SW1);
    whole.runFor(milliseconds(200));
    while (sliced.now() < milliseconds(200))
        sliced.runUntil(std::min(sliced.now() + microseconds(37), milliseconds(200)));
    for (Simulation* sim : {&whole, &sliced}) sim->release(Simulation::Switch::SW1);
    whole.runFor(milliseconds(1500));
    EXPECT_TRUE(sliced.waitForLed(0, milliseconds(1500)));  // the first blink's dark half
    sliced.runUntil(milliseconds(1700));
    EXPECT_EQ(whole.stateJson(), sliced.stateJson());
    EXPECT_EQ(whole.ledHistory(), sliced.ledHistory());
    EXPECT_EQ(whole.emulator().coreRegisters(), sliced.emulator().coreRegisters());
}

}  // namespace
}  // namespace sim
