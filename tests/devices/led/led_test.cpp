// The eye's averaging of a light, the single LED of either polarity that it sees, and the RGB
// LED's diodes seen the same way.
#include "sim/devices/led/led.h"

#include <gtest/gtest.h>

#include <memory>

#include "sim/devices/eye_average.h"
#include "sim/devices/rgb_led/rgb_led.h"
#include "tests/devices/test_line.h"

namespace sim {
namespace {

// A square wave on the line: `high` high, then `low` low, `periods` times.
void squareWave(Clock& clock, test::TestLine& line, Time high, Time low, unsigned periods) {
    for (unsigned n = 0; n < periods; ++n) {
        line.drive(Drive::High);
        clock.advanceBy(high);
        line.drive(Drive::Low);
        clock.advanceBy(low);
    }
}

// Each waveform runs for 40 ms after 100 ms of darkness. The steady case can reach 1 only if those
// 40 ms fill the averaging window and the darkness has dropped out of it.
TEST(EyeAverage, ALightSwitchedFasterThanTheEyeLooksAsBrightAsItsShareOfTheTime) {
    const struct {
        const char* what;
        Time high, low;
        double brightness;
        bool seen;
    } cases[] = {
        {"steadily lit", milliseconds(20), Time{}, 1, true},
        {"a quarter of each millisecond", microseconds(250), microseconds(750), 0.25, true},
        {"half of each 4 ms", milliseconds(2), milliseconds(2), 0.5, true},
        {"1 % of the time", microseconds(10), microseconds(990), 0.01, false},
        {"2 % of the time: seen", microseconds(20), microseconds(980), 0.02, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Clock clock;
        EyeAverage eye(clock, false);
        clock.advanceBy(milliseconds(100));
        const Time period = c.high + c.low;
        // t counts simulated time in whole periods: 2 rounds of 20 ms, 10 of 4 ms or 40 of 1 ms.
        for (Time t; t < milliseconds(40); t += period) {
            eye.set(true);
            clock.advanceBy(c.high);
            // With no dark part the light stays on at the end of the round instead of being
            // switched off for no time at all.
            eye.set(c.low == Time{});
            clock.advanceBy(c.low);
        }
        EXPECT_NEAR(eye.brightness(), c.brightness, 1e-9);
        // The limit of being seen lies above 1 % and no higher than 2 %.
        EXPECT_EQ(eye.seenLit(), c.seen);
    }
}

TEST(EyeAverage, TheEyeForgetsWhatCameBeforeItsPersistenceAndSeesTimeZeroAsItIs) {
    Clock clock;
    EyeAverage eye(clock, true);
    EXPECT_DOUBLE_EQ(eye.brightness(), 1) << "at time 0, as it is";
    clock.advanceBy(milliseconds(5));
    // 5 ms lit and 5 ms dark give 5 / 10: until a whole persistence has passed, the average is
    // taken over the time since the clock's start.
    eye.set(false);
    clock.advanceBy(milliseconds(5));
    EXPECT_DOUBLE_EQ(eye.brightness(), 0.5) << "half of the 10 ms so far";
    // Nothing is set during this wait, so the dark state has to count up to the present moment for
    // the average to reach 0.
    clock.advanceBy(EyeAverage::kPersistence);
    EXPECT_DOUBLE_EQ(eye.brightness(), 0);
    EXPECT_FALSE(eye.seenLit());
}

// An undriven line lights neither polarity, while a pull-up alone is enough for the active-high
// LED.
TEST(Led, ItIsLitWhileItsLineIsAtItsActiveLevel) {
    const struct {
        bool activeLow;
        Drive drive;
        bool lit;
    } cases[] = {
        {false, Drive::High, true}, {false, Drive::Low, false}, {false, Drive::None, false},  {true, Drive::Low, true},
        {true, Drive::High, false}, {true, Drive::None, false}, {false, Drive::PullUp, true},
    };
    for (const auto& c : cases) {
        Clock clock;
        test::TestLine line(clock);
        Led led("LED1", clock, line.terminal, c.activeLow, "green");
        line.drive(c.drive);
        EXPECT_EQ(led.lit(), c.lit) << "active " << (c.activeLow ? "low" : "high") << ", " << driveName(c.drive);
    }
}

TEST(Led, ItsStateAndStatusShowItsBrightnessAsSeen) {
    Clock clock;
    test::TestLine line(clock);
    Led led("LED1", clock, line.terminal, false, "blue");
    clock.advanceBy(milliseconds(50));
    // 100 periods of 400 us make 40 ms with 100 us of each lit, hence 0.25. The wave ends low, so
    // lit is false at the same moment.
    squareWave(clock, line, microseconds(100), microseconds(300), 100);
    json::Object state;
    led.writeState(state);
    EXPECT_EQ(state.str(), R"({"led1":{"lit":false,"brightness":0.25}})");
    EXPECT_EQ(led.status(false), "LED1 25%");
    // With true, two blanks on the ANSI blue background come before the figure, and the reset
    // after them keeps the colour off the rest of the line.
    EXPECT_EQ(led.status(true), "LED1 \033[44m  \033[0m 25%");
    clock.advanceBy(milliseconds(30));
    EXPECT_EQ(led.status(false), "LED1 off");
}

TEST(RgbLed, DiodesLitInTurnFasterThanTheEyeShowTheirMixedColour) {
    Clock clock;
    test::TestLine red(clock), blue(clock), green(clock);
    RgbLed led("RGB LED", clock, red.terminal, blue.terminal, green.terminal);
    // Held low throughout, so green has to be missing from the mix.
    green.drive(Drive::Low);
    for (int n = 0; n < 50; ++n) {
        red.drive(Drive::High);
        blue.drive(Drive::Low);
        clock.advanceBy(microseconds(500));
        red.drive(Drive::Low);
        blue.drive(Drive::High);
        clock.advanceBy(microseconds(500));
    }
    EXPECT_EQ(led.seenColour(), RgbLed::kRed | RgbLed::kBlue) << "magenta, though never both at once";
    // The loop leaves blue high, so the momentary colour is blue alone, while the average still
    // holds the red lit for half of each 1 ms.
    EXPECT_EQ(led.colour(), RgbLed::kBlue);
}

}  // namespace
}  // namespace sim
