// dimmer end to end: the potentiometer's position read by the ADC sets the PWM duty on the LED's
// pin PF3, exactly the reading's share of the period, and each reading is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "process.h"
#include "sim/api/simulation.h"
#include "sim/board/board.h"
#include "sim/devices/potentiometer/potentiometer.h"
#include "sim/peripherals/adc/adc.h"

namespace sim {
namespace {

// dimmer runs at the reset clock, with a PWM clock of a sixteenth of it.
constexpr Time kPwmClock = kResetCycle * 16;
constexpr Time kPwmPeriod = kPwmClock * 1000;
constexpr Time kSettle = milliseconds(100);
constexpr PinId kGreenPin{'F', 3};

class DimmerTest : public ::testing::Test {
protected:
    // PF3's high time over `periods` whole PWM periods from its next rising edge.
    Time highOver(unsigned periods) {
        std::vector<Net::Change> edges;
        const auto watching = sim.watchPins([&](PinId pin, const Net::Change& c) {
            if (pin == kGreenPin) edges.push_back(c);
        });
        sim.runFor(kPwmPeriod * (periods + 2));
        std::size_t first = 0;
        while (first < edges.size() && edges[first].level != Level::High) ++first;
        const Time end = first < edges.size() ? edges[first].at + periods * kPwmPeriod : Time{};
        Time high;
        for (std::size_t k = first; k < edges.size() && edges[k].at < end; ++k)
            if (edges[k].level == Level::High) {
                const Time fall = k + 1 < edges.size() ? std::min(edges[k + 1].at, end) : end;
                high += fall - edges[k].at;
            }
        return high;
    }

    Simulation sim{e2e::firmwareImage("dimmer"), {.wiring = {.analog = true}, .line = {}}};
    Potentiometer& pot = sim.board().device<Potentiometer>("POT1");
};

TEST_F(DimmerTest, TheDutyOnTheLedPinIsTheReadingsShareOfThePeriod) {
    const struct {
        double percent;
        std::string line;
    } cases[] = {
        {10, "reading 409, duty 9%"},
        {40, "reading 1638, duty 40%"},
        {60, "reading 2457, duty 60%"},
        {99, "reading 4055, duty 99%"},
    };
    std::size_t from = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        pot.turn(c.percent);
        const auto at = sim.waitForOutput(c.line, kSettle, from);
        ASSERT_TRUE(at) << sim.consoleOutput();
        from = *at;
        const std::uint32_t reading = Adc::code(c.percent / 100 * kSupplyVolts);
        const Time width = kPwmClock * (reading * 1000 / 4095);
        EXPECT_EQ(highOver(4), 4 * width);
    }
}

TEST_F(DimmerTest, AtZeroTheLedIsDarkAndAtFullItIsLit) {
    sim.runFor(kSettle);
    EXPECT_NE(sim.consoleOutput().find("reading 0, duty 0%\r\n"), std::string::npos);
    EXPECT_EQ(highOver(3), Time{});
    EXPECT_EQ(sim.pinLevel(kGreenPin), Level::Low);
    pot.turn(100);
    ASSERT_TRUE(sim.waitForOutput("reading 4095, duty 100%", kSettle));
    EXPECT_GE(highOver(3), 3 * kPwmPeriod - 3 * kPwmClock) << "high all but the clock at 0 in each period";
}

}  // namespace
}  // namespace sim
