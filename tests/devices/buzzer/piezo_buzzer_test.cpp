// The piezo buzzer: the frequency of the edges on its line, and silence when they stop or come
// too slowly for a tone.
#include "sim/devices/buzzer/piezo_buzzer.h"

#include <gtest/gtest.h>

#include "tests/devices/test_line.h"

namespace sim {
namespace {

TEST(PiezoBuzzer, ItSoundsAtTheFrequencyItsLineIsDrivenAt) {
    const struct {
        const char* what;
        Time high, low;
        double hertz;  // 0: silent
    } cases[] = {
        {"500 Hz, even", milliseconds(1), milliseconds(1), 500},
        {"4 kHz at a quarter duty", nanoseconds(62'500), nanoseconds(187'500), 4000},
        {"440 Hz", nanoseconds(1'136'375), nanoseconds(1'136'375), 440},
        {"10 Hz is clicks, not a tone", milliseconds(50), milliseconds(50), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Clock clock;
        test::TestLine line(clock);
        PiezoBuzzer buzzer("BUZZ", clock, line.terminal);
        for (int n = 0; n < 20; ++n) {
            line.drive(Drive::High);
            clock.advanceBy(c.high);
            line.drive(Drive::Low);
            clock.advanceBy(c.low);
        }
        // The tolerance is a thousandth of the expected value, so for the silent case it is zero
        // and the result must be exactly 0.
        EXPECT_NEAR(buzzer.frequency(), c.hertz, c.hertz * 1e-3);
    }
}

TEST(PiezoBuzzer, ItFallsSilentWhenTheEdgesStop) {
    Clock clock;
    test::TestLine line(clock);
    PiezoBuzzer buzzer("BUZZ", clock, line.terminal);
    EXPECT_EQ(buzzer.frequency(), 0) << "no edge yet";
    for (int n = 0; n < 10; ++n) {
        line.drive(Drive::High);
        clock.advanceBy(milliseconds(1));
        line.drive(Drive::Low);
        clock.advanceBy(milliseconds(1));
    }
    EXPECT_NEAR(buzzer.frequency(), 500, 1e-6);
    line.drive(Drive::High);  // held high from the next edge on
    // The period was 2 ms, so two periods are 4 ms: 3 ms after the edge the tone still stands.
    clock.advanceBy(milliseconds(3));
    EXPECT_NEAR(buzzer.frequency(), 500, 1e-6) << "within two periods of its last edge";
    // Now 5 ms have passed since the last edge, beyond those 4 ms.
    clock.advanceBy(milliseconds(2));
    EXPECT_EQ(buzzer.frequency(), 0);
    EXPECT_EQ(buzzer.status(false), "BUZZ silent");
}

}  // namespace
}  // namespace sim
