// watchdog_reset end to end: fed while SW1 is up the board runs on; held, the watchdog's first
// time-out raises its interrupt and the second resets the board half a second later, again every
// second while SW1 stays held; each start-up names its reset, the reset button's too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"
#include "sim/api/simulation.h"

namespace sim {
namespace {

constexpr Time kTimeOut = milliseconds(500);  // the load: half a second of the 16 MHz clock
constexpr Time kFeedPeriod = milliseconds(10);
constexpr const char* kWatchdogReset = "reset: watchdog 0\r\n";

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class WatchdogResetTest : public ::testing::Test {
protected:
    // The time at which `text` is next printed from `from` on, within `timeout`.
    std::optional<Time> printed(const std::string& text, Time timeout) {
        const auto at = sim.waitForOutput(text, timeout, from_);
        if (!at) return std::nullopt;
        from_ = *at;
        return sim.now();
    }

    Simulation sim{e2e::firmwareImage("watchdog_reset")};
    std::size_t from_ = 0;
};

TEST_F(WatchdogResetTest, HeldSw1LetsTheWatchdogResetTheBoardEachStartUpNamesItsReset) {
    ASSERT_TRUE(printed("reset: power-on\r\n", milliseconds(10))) << sim.consoleOutput();
    sim.runFor(3 * kTimeOut);
    EXPECT_EQ(count(sim.consoleOutput(), "watchdog:"), 0u) << "fed, it never times out";

    sim.press(Simulation::Switch::SW1);
    const Time pressed = sim.now();
    const auto warned = printed("watchdog: not fed", kTimeOut + 2 * kFeedPeriod);
    ASSERT_TRUE(warned) << sim.consoleOutput();
    EXPECT_LE(*warned - pressed, kTimeOut + kFeedPeriod) << "the first time-out after the last feed";
    const auto reset = printed(kWatchdogReset, kTimeOut + kFeedPeriod);
    ASSERT_TRUE(reset) << sim.consoleOutput();
    EXPECT_NEAR(toSeconds(*reset - *warned), toSeconds(kTimeOut), toSeconds(kFeedPeriod));
    // Held on, every new start-up goes unfed: a reset a second. Looked at half-way to the next.
    sim.runFor(4 * 2 * kTimeOut + kTimeOut);
    EXPECT_EQ(count(sim.consoleOutput(), kWatchdogReset), 5u) << sim.consoleOutput();
    const std::string state = sim.stateJson();
    EXPECT_NE(state.find(R"("reset_causes":[])"), std::string::npos) << "each start-up clears RESC: " << state;

    sim.release(Simulation::Switch::SW1);
    sim.runFor(4 * 2 * kTimeOut);
    EXPECT_EQ(count(sim.consoleOutput(), kWatchdogReset), 5u) << "fed again: no more resets";

    from_ = sim.consoleOutput().size();
    sim.reset();
    EXPECT_TRUE(printed("reset: external (the reset button)\r\n", milliseconds(10))) << sim.consoleOutput();
}

}  // namespace
}  // namespace sim
