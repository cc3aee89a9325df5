// timer_blink end to end: at 80 MHz through the PLL, Timer 0A's interrupt blinks the red LED at
// 1 Hz: 80,000,000 system clocks, one second, from one rising edge on PF1 to the next, lit for
// half of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"
#include "sim/api/simulation.h"
#include "sim/board/board.h"

namespace sim {
namespace {

constexpr PinId kRedPin{'F', 1};
constexpr std::uint32_t kTimer0AVector = 16 + 19;

TEST(TimerBlink, TheLedBlinksOnceASecondAt80MHz) {
    Simulation sim(e2e::firmwareImage("timer_blink"));
    std::vector<Net::Change> edges;
    const auto watching = sim.watchPins([&](PinId pin, const Net::Change& c) {
        if (pin == kRedPin) edges.push_back(c);
    });
    sim.runFor(seconds(4) + milliseconds(750));
    EXPECT_EQ(sim.board().sysctl.systemClock().hz, 80'000'000u);
    // TimerIntRegister moved the vectors into the RAM table: the image's own, and the handler.
    const std::uint32_t table = sim.board().scs.vtor();
    EXPECT_EQ(table, *sim.emulator().image().symbol("g_pfnRAMVectors"));
    for (const std::uint32_t vector : {0u, 1u, 3u, 15u})
        EXPECT_EQ(sim.emulator().readWord(table + 4 * vector), sim.emulator().readWord(4 * vector)) << vector;
    const std::string handler = sim.emulator().image().symbolAt(sim.emulator().readWord(table + 4 * kTimer0AVector));
    EXPECT_NE(handler.find("timer0AHandler"), std::string::npos) << handler;
    std::vector<Time> rises, falls;
    for (const Net::Change& c : edges) (c.level == Level::High ? rises : falls).push_back(c.at);
    ASSERT_EQ(rises.size(), 4u);
    ASSERT_EQ(falls.size(), 5u) << "the pin driven low when it becomes an output, then once a period";
    for (std::size_t n = 1; n < rises.size(); ++n) {
        EXPECT_EQ(rises[n] - rises[n - 1], seconds(1)) << n;
        EXPECT_EQ(falls[n + 1] - falls[n], seconds(1)) << n;
    }
    // Lit for half a second each time, give or take the handler's path from one write to the other.
    constexpr Time kHandlerPath = periodOf(80'000'000) * 16;
    for (std::size_t n = 0; n < rises.size(); ++n) {
        EXPECT_EQ(falls[n + 1] - rises[n], falls[1] - rises[0]) << n;
        EXPECT_LT(falls[n + 1] - rises[n] - milliseconds(500), kHandlerPath) << n;
    }
}

}  // namespace
}  // namespace sim
