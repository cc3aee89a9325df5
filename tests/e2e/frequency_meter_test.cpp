// frequency_meter end to end: the square wave on PB6 has the period asked for, to the clock,
// half of it high; Wide Timer 2A measures it on PD0 through the link R9 and the console shows
// the frequency of that period; without the link nothing reaches PD0 and nothing is measured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"
#include "sim/api/simulation.h"

namespace sim {
namespace {

constexpr PinId kWavePin{'B', 6};
constexpr PinId kCapturePin{'D', 0};

class FrequencyMeterTest : public ::testing::Test {
protected:
    // PB6's rising edges over `duration` from now.
    std::vector<Time> risesOver(Time duration) {
        std::vector<Time> rises;
        const auto watching = sim->watchPins([&](PinId pin, const Net::Change& c) {
            if (pin == kWavePin && c.level == Level::High) rises.push_back(c.at);
        });
        sim->runFor(duration);
        return rises;
    }
    void makeSimulation(bool links) {
        Simulation::Options options;
        options.wiring.links = links;
        sim = std::make_unique<Simulation>(e2e::firmwareImage("frequency_meter"), options);
    }

    std::unique_ptr<Simulation> sim;
};

TEST_F(FrequencyMeterTest, TheWaveHasItsPeriodAndTheConsoleShowsItsFrequency) {
    makeSimulation(true);
    const struct {
        Cycles period;  // of the 16 MHz system clock
        std::string line;
    } cases[] = {
        {16000, "square wave 1000 Hz, measured 1000.0 Hz\r\n"},
        {36363, "square wave 440 Hz, measured 440.0 Hz\r\n"},
        {5333, "square wave 3000 Hz, measured 3000.1 Hz\r\n"},
        {1600, "square wave 10000 Hz, measured 10000.0 Hz\r\n"},
    };
    std::size_t from = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto printed = sim->waitForOutput(c.line, milliseconds(1200), from);
        ASSERT_TRUE(printed) << sim->consoleOutput().substr(from);
        from = *printed;
        const std::vector<Time> rises = risesOver(milliseconds(20));
        ASSERT_GE(rises.size(), 4u);
        for (std::size_t n = 1; n < rises.size(); ++n) EXPECT_EQ(rises[n] - rises[n - 1], kResetCycle * c.period) << n;
        EXPECT_EQ(sim->pinLevel(kWavePin), sim->pinLevel(kCapturePin)) << "one net through the link";
        const std::string state = sim->stateJson();
        for (const std::string& timer :
             {R"("Timer 0":{"configuration":"split","a":{"mode":"pwm","counting":true,)",
              R"("Wide Timer 2":{"configuration":"split","a":{"mode":"edge time","counting":true,)"})
            EXPECT_NE(state.find(timer), std::string::npos) << timer << " in " << state;
        sim->press(Simulation::Switch::SW1);
        sim->runFor(milliseconds(100));
        sim->release(Simulation::Switch::SW1);
    }
    EXPECT_TRUE(sim->waitForOutput(cases[0].line, milliseconds(1200), from)) << "back to the first";
}

TEST_F(FrequencyMeterTest, WithoutTheLinkNothingIsMeasured) {
    makeSimulation(false);
    ASSERT_TRUE(sim->waitForOutput("square wave 1000 Hz, measured 0.0 Hz\r\n", milliseconds(1200)))
        << sim->consoleOutput();
    EXPECT_GE(risesOver(milliseconds(5)).size(), 4u) << "the wave is on PB6 all the same";
}

}  // namespace
}  // namespace sim
