// The system clock switched by SysCtlClockSet through a table of configurations: each switch
// returns (the main oscillator powers up, the PLL locks), the clock tree then gives the rate and
// source expected, and SysCtlClockGet agrees with it.
#include <vector>

#include "sim/peripherals/sysctl/clock_tree.h"
#include "tests/core/emulated_board.h"
#include "tests/images/clock_configurations.h"

namespace sim::test {
namespace {

TEST(ClockSwitch, EachConfigurationGivesItsRateAndSysCtlClockGetAgrees) {
    EmulatedBoard run("clock_switch");
    std::vector<std::uint64_t> heard;
    const Subscription listening =
        run.board->chip.clocks.system.changed.subscribe([&](std::uint64_t hz) { heard.push_back(hz); });
    unsigned n = 0;
    for (const ClockConfiguration& c : kClockConfigurations) {
        SCOPED_TRACE(testing::Message() << "configuration " << n++ << ": " << c.hz << " Hz");
        heard.clear();
        ASSERT_TRUE(run.emu.runToAddress(run.address("configured"), milliseconds(20))) << "SysCtlClockSet returned";
        const SystemClock& clock = run.board->sysctl.systemClock();
        EXPECT_EQ(clock.hz, c.hz);
        EXPECT_EQ(clockSourceName(clock.source), c.source);
        EXPECT_EQ(clockSourceName(clock.oscillator), c.oscillator);
        EXPECT_EQ(run.word("clockGet"), c.hz) << "SysCtlClockGet";
        EXPECT_EQ(run.board->chip.clocks.system.hz(), c.hz) << "what the blocks are given";
        if (c.hz != 16'000'000 || !heard.empty()) {
            ASSERT_FALSE(heard.empty());
            EXPECT_EQ(heard.back(), c.hz) << "the listeners heard the change";
        }
        run.emu.runFor(run.board->clock.cyclePeriod());  // a cycle, past the stop
    }
    run.emu.runFor(microseconds(10));
    EXPECT_EQ(run.word("configurationsDone"), std::size(kClockConfigurations));
    EXPECT_FALSE(run.board->sysctl.moscRunning()) << "the last configuration stopped the main oscillator";
    EXPECT_FALSE(run.emu.inFaultHandler());
}

}  // namespace
}  // namespace sim::test
