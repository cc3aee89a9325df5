// lumapad end to end: the real image on the emulated board, driven through the console and the
// switches and observed through the console, the LED and the program's globals in SRAM.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "led_console.h"
#include "sim/board/board.h"

namespace sim {
namespace {

using Switch = Simulation::Switch;
using expected::kHelp;
using expected::kPrompt;
using expected::kRejected;

class LumapadTest : public ::testing::Test, protected e2e::LedConsole {
protected:
    LumapadTest() : LedConsole("lumapad") {}

    // Lit and dark times of the LED after `from`, skipping the first and the unfinished last.
    std::vector<Time> halves(Time from) const {
        std::vector<Time> starts;
        for (const RgbLed::Change& c : sim.ledHistory())
            if (c.at > from) starts.push_back(c.at);
        std::vector<Time> lengths;
        for (std::size_t n = 1; n < starts.size(); ++n) lengths.push_back(starts[n] - starts[n - 1]);
        return lengths;
    }
};

TEST_F(LumapadTest, StartsWithTheHelpAndTheFirstPrompt) {
    started();
    EXPECT_EQ(sim.consoleOutput(), kHelp + ">");
    EXPECT_EQ(sim.ledColour(), 0);
    EXPECT_EQ(global("delay"), 1000);
}

// The road of one command: echo, prompt, counter 1, and the LED blinking red with the half-period
// of delay (71 wait steps of a busy-wait millisecond and a display refresh, about 516 ms).
TEST_F(LumapadTest, ColorRedEchoesPromptsCountsAndBlinksRed) {
    started();
    const Time typed = sim.now();
    typeExpecting("color red\r", "color red" + kPrompt);
    EXPECT_EQ(global("color"), 4);
    EXPECT_EQ(global("lumapad::count"), 1);
    EXPECT_TRUE(sim.waitForLed(4, milliseconds(20)));
    sim.runFor(milliseconds(3000));
    const std::vector<Time> lengths = halves(typed);
    ASSERT_GE(lengths.size(), 3u);
    for (std::size_t n = 0; n + 1 < lengths.size(); ++n)
        EXPECT_NEAR(toSeconds(lengths[n]), 0.516, 0.516 * 0.03) << "half " << n;
    EXPECT_EQ(coloursSince(typed).front(), 4);
    EXPECT_EQ(sim.device<SevenSegmentDisplay>("display").digits(), "0104") << "counter 01, a 0, colour 4";
    expectHealthy("after color red");
}

TEST_F(LumapadTest, EditingBytesOnTheLine) {
    started();
    const std::size_t from = sim.consoleOutput().size();
    typeExpecting("x\b\b", "x\b \b");
    sim.runFor(milliseconds(20));
    EXPECT_EQ(outputSince(from), "x\b \b") << "the second backspace finds an empty line";
    typeExpecting("Color\tRED\r\n", "Color\tRED" + kPrompt + "\n");
    EXPECT_EQ(global("color"), 4);
    typeExpecting("\x7f\r", "\x7f" + kRejected + kPrompt, milliseconds(2000));
    EXPECT_EQ(global("color"), 4);
}

TEST_F(LumapadTest, LineStopsAtTwentyNineCharacters) {
    started();
    const std::string typed = "color red" + std::string(25, ' ');  // 34 characters
    typeExpecting(typed, std::string(typed, 0, 29), milliseconds(100));
    sim.runFor(milliseconds(20));
    typeExpecting("\r", kPrompt);
    EXPECT_EQ(global("color"), 4) << "the stored 29 characters are interpreted";
    EXPECT_EQ(sim.consoleOutput().find(typed.substr(0, 30)), std::string::npos) << "the 30th was echoed";
}

TEST_F(LumapadTest, BlinkArguments) {
    started();
    const struct {
        const char* line;
        int delay;
        bool rejected;
    } cases[] = {
        {"blink 0", 0, false},      {"blink 4", 7500, false},  {"blink -4", -7500, false},
        {"blink 32", 937, false},   {"blink 00", 937, true},   {"x blink 4", 937, true},
        {"blink color", 937, true}, {"blink 4444", 937, true}, {"blink", 937, true},
    };
    for (const auto& c : cases) {
        typeExpecting(std::string(c.line) + "\r", std::string(c.line) + (c.rejected ? kRejected : "") + kPrompt,
                      milliseconds(500));
        EXPECT_EQ(global("delay"), c.delay) << c.line;
    }
    expectHealthy("after the blink arguments");
}

TEST_F(LumapadTest, PauseHoldsTheLitPatternAndStopDarkens) {
    started();
    typeExpecting("color cyan\r", kPrompt);
    ASSERT_TRUE(sim.waitForLed(3, milliseconds(50)));
    typeExpecting("pause\r", kPrompt, milliseconds(2000));
    sim.runFor(milliseconds(1500));  // the interrupted cycle runs to its end
    const Time paused = sim.now();
    sim.runFor(milliseconds(1500));
    EXPECT_EQ(sim.ledColour(), 3) << "held lit with the latched pattern";
    EXPECT_TRUE(coloursSince(paused).empty());
    EXPECT_EQ(global("lumapad::pause"), 1);

    typeExpecting("stop\r", kPrompt, milliseconds(100));
    sim.runFor(milliseconds(50));
    EXPECT_EQ(sim.ledColour(), 0);
    EXPECT_EQ(global("lumapad::pause"), 0);
    EXPECT_EQ(global("lumapad::stop"), 1);
    typeExpecting("resume\r", kPrompt, milliseconds(100));
    EXPECT_EQ(global("lumapad::stop"), 1) << "resume means nothing while stopped";
    typeExpecting("start\r", kPrompt, milliseconds(100));
    EXPECT_TRUE(sim.waitForLed(1, milliseconds(50))) << "start runs green";
    EXPECT_EQ(global("lumapad::count"), 1);
}

// "pause" typed during the on half of a cycle the main loop runs: the LED stays lit, the
// interrupted cycle still passes its off half dark, and from then on the main loop holds the
// latched pattern.
TEST_F(LumapadTest, PauseDuringAMainLoopCycleRelightsAfterItsOffHalf) {
    started();
    typeExpecting("color green\r", kPrompt);
    ASSERT_TRUE(sim.waitForLed(0, milliseconds(1000))) << "the off half of the line's own cycle";
    ASSERT_TRUE(sim.waitForLed(1, milliseconds(1000))) << "the main loop's next cycle";
    const Time typed = sim.now();
    typeExpecting("pause\r", kPrompt, milliseconds(300));
    sim.runFor(milliseconds(2500));
    EXPECT_EQ(coloursSince(typed), (std::vector<int>{0, 1}));
    const Time dark = firstChangeTo(0, typed), relit = firstChangeTo(1, typed);
    EXPECT_NEAR(toSeconds(relit - dark), 0.516, 0.516 * 0.03) << "dark for the off half only";
    EXPECT_EQ(global("lumapad::pause"), 1);
}

TEST_F(LumapadTest, SwitchPressEndsALongHalfPeriod) {
    started();
    typeExpecting("blink 1\r", kPrompt);  // 30000: halves of about 19 s
    typeExpecting("color red\r", kPrompt);
    ASSERT_TRUE(sim.waitForLed(4, milliseconds(20)));
    sim.runFor(milliseconds(500));
    const Time pressed = sim.now();
    sim.press(Switch::SW1);
    EXPECT_TRUE(sim.waitForLed(0, milliseconds(30))) << "the wait ends at the end of its step";
    sim.runFor(milliseconds(200));
    EXPECT_EQ(global("color"), 5) << "SW1 steps the colour while still held";
    EXPECT_EQ(sim.ledColour(), 0) << "dark while held";
    sim.release(Switch::SW1);
    EXPECT_TRUE(sim.waitForLed(5, milliseconds(30)));
    EXPECT_EQ(global("lumapad::count"), 2);
    EXPECT_LT(firstChangeTo(0, pressed) - pressed, milliseconds(20));
}

TEST_F(LumapadTest, SwitchesActWhilePausedAndStopped) {
    started();
    typeExpecting("color red\r", kPrompt);
    typeExpecting("pause\r", kPrompt, milliseconds(2000));
    sim.press(Switch::SW1);
    sim.runFor(milliseconds(100));
    sim.release(Switch::SW1);
    sim.runFor(milliseconds(100));
    EXPECT_EQ(global("color"), 5);
    EXPECT_EQ(sim.ledColour(), 4) << "paused: the latched red stays";
    sim.press(Switch::SW2);
    sim.runFor(milliseconds(100));
    sim.release(Switch::SW2);
    sim.runFor(milliseconds(100));
    EXPECT_EQ(global("delay"), 500);

    typeExpecting("stop\r", kPrompt);
    sim.press(Switch::SW1);
    sim.runFor(milliseconds(100));
    sim.release(Switch::SW1);
    sim.runFor(milliseconds(100));
    EXPECT_EQ(global("color"), 1);
    EXPECT_EQ(global("lumapad::count"), 1);
    EXPECT_EQ(sim.ledColour(), 0) << "stopped: dark";
}

// A colour typed during the on half takes effect at once: the prompt, a full cycle of the new
// colour, then the rest of the interrupted half dark. A line typed inside that nested cycle is
// still interpreted but starts no cycle of its own.
TEST_F(LumapadTest, CommandsDuringABlinkCycleNestOnceAndNoDeeper) {
    started();
    typeExpecting("blink 8\r", kPrompt);  // 3750: halves of about 2.4 s
    typeExpecting("color red\r", kPrompt);
    ASSERT_TRUE(sim.waitForLed(4, milliseconds(20)));
    sim.runFor(milliseconds(300));
    typeExpecting("color blue\r", "color blue" + kPrompt, milliseconds(300));
    ASSERT_TRUE(sim.waitForLed(2, milliseconds(20))) << "the nested cycle";
    sim.runFor(milliseconds(300));
    const Time inner = sim.now();
    typeExpecting("color green\r", "color green" + kPrompt, milliseconds(300));
    EXPECT_EQ(global("color"), 1);
    sim.runFor(milliseconds(500));
    EXPECT_EQ(sim.ledColour(), 2) << "no cycle of its own: the nested blue half goes on";

    // Then dark: the nested off half, the interrupted red on half's rest and its off half; only
    // the main loop's next cycle shows green.
    sim.runFor(milliseconds(11000));
    const std::vector<int> after = coloursSince(inner);
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0], 0);
    EXPECT_EQ(after[1], 1);
    const Time dark = firstChangeTo(0, inner), green = firstChangeTo(1, inner);
    EXPECT_GT(green - dark, milliseconds(4000)) << "two dark halves before green";
    expectHealthy("after nested commands");
}

// The deepest stack use: lines completed in the nested cycle that send the help text from its
// local array, rejected speeds and a full line, all at the deepest level the bound allows.
TEST_F(LumapadTest, DeepestNestingStaysWellInsideTheStack) {
    started();
    typeExpecting("blink 4\r", kPrompt);  // 7500: halves of about 4.8 s
    typeExpecting("color red\r", kPrompt);
    ASSERT_TRUE(sim.waitForLed(4, milliseconds(20)));
    typeExpecting("color blue\r", kPrompt, milliseconds(300));
    ASSERT_TRUE(sim.waitForLed(2, milliseconds(20)));
    for (const char* line :
         {"what\r", "blink 1234\r", "color pink\r", "blink x\r", "b l i n k c o l o r x x x x x x x x\r", "\r"})
        typeExpecting(line, kRejected + kPrompt, milliseconds(1000));
    const Simulation::State s = sim.state();
    ASSERT_TRUE(s.stackBytesUsed);
    RecordProperty("stack_bytes_used", std::to_string(*s.stackBytesUsed));
    std::cout << "lumapad deepest stack use: " << *s.stackBytesUsed << " of 512 bytes\n";
    expectHealthy("at the deepest nesting");
}

TEST_F(LumapadTest, RandomBytesNeverBreakTheController) {
    started();
    typeExpecting("color white\r", kPrompt);
    randomBursts(20261218, 60, [this](const std::string& where) {
        expectHealthy(where);
        EXPECT_FALSE(global("lumapad::pause") == 1 && global("lumapad::stop") == 1) << where;
    });
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

class LumapadPanelTest : public LumapadTest {
protected:
    // A keypad key held long enough to be read, then let go.
    void tap(std::string_view key) {
        keypad().press(key);
        sim.runFor(milliseconds(150));
        keypad().release(key);
        sim.runFor(milliseconds(30));
    }
    bool displayShows(const std::string& digits, Time within) {
        return sim.runUntil([&] { return display().digits() == digits; }, within);
    }
    Keypad& keypad() { return sim.device<Keypad>("keypad"); }
    const SevenSegmentDisplay& display() { return sim.device<SevenSegmentDisplay>("display"); }
};

TEST_F(LumapadPanelTest, DisplayShowsCounterZeroAndColour) {
    started();
    EXPECT_EQ(display().digits(), "    ") << "nothing refreshes the display before the first input";
    typeExpecting("x", "x");
    EXPECT_TRUE(displayShows("0000", milliseconds(20)));
    EXPECT_TRUE(displayShows("   0", milliseconds(100))) << "between refreshes only the colour digit is lit";
    typeExpecting("\bcolor red\r", kPrompt);
    EXPECT_TRUE(displayShows("0104", milliseconds(50)));
    sim.runFor(milliseconds(2000));
    EXPECT_EQ(display().digits(), "0104") << "refreshed in every wait step while blinking";
}

TEST_F(LumapadPanelTest, CounterWrapsFromNinetyNineToZero) {
    started();
    typeExpecting("blink 0\r", kPrompt);
    for (int n = 0; n < 99; ++n) {
        sim.press(Switch::SW1);
        sim.runFor(milliseconds(30));
        sim.release(Switch::SW1);
        sim.runFor(milliseconds(30));
    }
    EXPECT_EQ(global("lumapad::count"), 99);
    EXPECT_TRUE(displayShows("9901", milliseconds(50)));  // 99 presses from 0 come round to green
    sim.press(Switch::SW1);
    sim.runFor(milliseconds(30));
    sim.release(Switch::SW1);
    EXPECT_TRUE(displayShows("0002", milliseconds(50)));
    EXPECT_EQ(global("lumapad::count"), 0);
}

TEST_F(LumapadPanelTest, KeyOnePausesAndResumesKeyTwoStopsAndStarts) {
    started();
    typeExpecting("color magenta\r", kPrompt);
    sim.runFor(milliseconds(1500));
    tap("1");
    EXPECT_EQ(global("lumapad::pause"), 1);
    sim.runFor(milliseconds(1500));
    EXPECT_EQ(sim.ledColour(), 6) << "paused lit";
    tap("1");
    EXPECT_EQ(global("lumapad::pause"), 0);

    tap("2");
    EXPECT_EQ(global("lumapad::stop"), 1);
    EXPECT_TRUE(displayShows("0000", milliseconds(50)));
    EXPECT_EQ(sim.ledColour(), 0);
    tap("1");
    EXPECT_EQ(global("lumapad::pause"), 0) << "key 1 means nothing while stopped";
    tap("2");
    EXPECT_EQ(global("lumapad::stop"), 0);
    EXPECT_TRUE(sim.waitForLed(1, milliseconds(50)));
    EXPECT_TRUE(displayShows("0101", milliseconds(50)));
}

TEST_F(LumapadPanelTest, ConsoleStartAfterAKeypadStopIsUndoneByTheNextKey) {
    started();
    typeExpecting("color red\r", kPrompt);
    tap("2");
    EXPECT_EQ(global("lumapad::stop"), 1);
    typeExpecting("start\r", kPrompt, milliseconds(500));
    EXPECT_EQ(global("lumapad::stop"), 0);
    EXPECT_EQ(global("s"), 1) << "the console does not touch the key-2 state";
    tap("5");  // any key: the stop is applied again
    EXPECT_EQ(global("lumapad::stop"), 1);
}

TEST_F(LumapadPanelTest, KeyDuringALongHalfEndsTheWait) {
    started();
    typeExpecting("blink 1\r", kPrompt);
    typeExpecting("color blue\r", kPrompt);
    ASSERT_TRUE(sim.waitForLed(2, milliseconds(20)));
    sim.runFor(milliseconds(500));
    keypad().press("9");
    EXPECT_TRUE(sim.waitForLed(0, milliseconds(30)));
    sim.runFor(milliseconds(200));
    EXPECT_EQ(display().digits(), "0102") << "refreshed while the key is held";
    keypad().release("9");
    EXPECT_TRUE(sim.waitForLed(2, milliseconds(30)));
}

TEST_F(LumapadPanelTest, TappedKeyIsLetGoByItself) {
    started();
    typeExpecting("color red\r", kPrompt);
    keypad().tap("1");
    sim.runFor(Keypad::kTap + milliseconds(50));
    EXPECT_EQ(global("lumapad::pause"), 1);
    EXPECT_EQ(sim.board().device<Keypad>("keypad").pressedKeys(), "");
}

TEST_F(LumapadPanelTest, UnknownKeysAreRefused) {
    EXPECT_THROW(keypad().press("Z"), std::invalid_argument);
    EXPECT_THROW(keypad().release("12"), std::invalid_argument);
}

}  // namespace
}  // namespace sim
