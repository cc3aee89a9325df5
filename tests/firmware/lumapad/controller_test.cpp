// lumapad's console commands, switches, hold routines and half-period wait on the host, with the
// program's own enter() and LED sequencer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "board/led.h"
#include "ledconsole/blink_cycle.h"
#include "ledconsole/commands.h"
#include "lumapad/sequencer.h"
#include "tests/firmware/expected_console_texts.h"
#include "tests/firmware/lumapad/lumapad_host.h"

namespace {

using expected::kHelp;
using expected::kPrompt;
using expected::kRejected;

using firmware_test::LumapadTest;

// Below one wait step: blink cycles end at once.
constexpr int kNoWait = 13;

// The controller's five settings at one moment.
struct State {
    // The case tables fill these by position, so changing the order would silently change the
    // meaning of every row.
    int pause, stop, colour, count, delay;
    bool operator==(const State&) const = default;
};

State now() { return {lumapad::pause, lumapad::stop, color, lumapad::count, delay}; }

// Writes the globals directly, so a test can begin in any state without running the commands that
// lead there.
void set(const State& st) {
    lumapad::pause = st.pause;
    lumapad::stop = st.stop;
    color = st.colour;
    lumapad::count = st.count;
    delay = st.delay;
}

// Lets a failed comparison print the settings by name instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const State& st) {
    return os << "{pause " << st.pause << ", stop " << st.stop << ", colour " << st.colour << ", count " << st.count
              << ", delay " << st.delay << "}";
}

class ControllerTest : public LumapadTest {
protected:
    // A typed line ended by its carriage return.
    void line(const char* text) {
        // Leaves the buffer and its length as typing would, but without the echo, so the output
        // afterwards is only what enter() sends. The text has to fit the line buffer.
        std::strcpy(console_cmd_buffer, text);
        in = static_cast<int>(std::strlen(text));
        enter();
    }
};

// All five settings are compared after each line, so a side effect on another setting shows. A
// pause keeps colour and count while stop clears both; start sets 1, 1 and 1000 but has no effect
// while paused. A colour command counts only a change: Color Blue takes the count from 5 to 6,
// color red leaves it at 5.
TEST_F(ControllerTest, CommandsFromEveryState) {
    const State running{0, 0, 4, 5, kNoWait}, paused{1, 0, 4, 5, kNoWait}, stopped{0, 1, 0, 0, kNoWait};
    const struct {
        const char* name;
        State from;
        const char* command;
        State to;
    } cases[] = {
        {"running", running, "pause", {1, 0, 4, 5, kNoWait}},
        {"paused", paused, "pause", paused},
        {"stopped", stopped, "pause", stopped},
        {"running", running, "resume", running},
        {"paused", paused, "resume", {0, 0, 4, 5, kNoWait}},
        {"stopped", stopped, "resume", stopped},
        {"running", running, "stop", {0, 1, 0, 0, kNoWait}},
        {"paused", paused, "stop", {0, 1, 0, 0, kNoWait}},
        {"stopped", {0, 1, 3, 7, kNoWait}, "stop", {0, 1, 0, 0, kNoWait}},
        {"running", running, "start", {0, 0, 1, 1, 1000}},
        {"paused", paused, "start", paused},
        {"stopped", stopped, "start", {0, 0, 1, 1, 1000}},
        {"running", running, "Color Blue", {0, 0, 2, 6, kNoWait}},
        {"running", running, "color red", running},
        {"paused", paused, "COLOR WHITE", {1, 0, 7, 6, kNoWait}},
        {"stopped", stopped, "color green", {0, 1, 1, 1, kNoWait}},
        {"paused", paused, "blink 0", {1, 0, 4, 5, 0}},
        {"stopped", stopped, "b l i n k 3 2", {0, 1, 0, 0, 937}},
    };
    for (const auto& c : cases) {
        set(c.from);
        line(c.command);
        EXPECT_EQ(now(), c.to) << c.command << " from " << c.name;
        // An accepted command answers with the prompt alone.
        EXPECT_EQ(console.takeSent(), kPrompt) << c.command << " from " << c.name;
        // Paused and stopped exclude each other, whichever command was given.
        EXPECT_FALSE(lumapad::pause == 1 && lumapad::stop == 1);
    }
}

// Beyond case and white space the match is exact, so pauses and Stop! are refused, and so is an
// empty line.
TEST_F(ControllerTest, RejectedLinesLeaveTheStateAndAnswerWithTheHelp) {
    for (const char* command :
         {"", "blink", "x blink 4", "blink color", "color pink", "pauses", "go", "Stop!", "blink 1234", "\x7f"}) {
        const State before{0, 0, 4, 5, kNoWait};
        set(before);
        line(command);
        EXPECT_EQ(now(), before) << command;
        EXPECT_EQ(console.takeSent(), kRejected + kPrompt) << command;
    }
}

// A line ends with a blink cycle only while running, then a display refresh and the hold
// routines: one refresh inside led() or inside the routine that holds the LED, one of its own.
TEST_F(ControllerTest, LineRunsOneBlinkCycleOnlyWhileRunning) {
    const struct {
        int pause, stop;
        std::vector<int> colours;  // LED colours after the line
    } cases[] = {{0, 0, {4, 0}}, {1, 0, {}}, {0, 1, {0}}};
    // Each state must cost 16 ms, two refreshes of 8 ms, because kNoWait adds no wait step to the
    // blink cycle.
    for (const auto& c : cases) {
        set({c.pause, c.stop, 4, 5, kNoWait});
        // 0x0A drives the red and green lines, which is colour 5. It differs from the current
        // colour 4, so a lit 5 can only have come from the latched value.
        lumapad::readValue = 0x0A;
        const std::size_t before = host().ledHistory().size();
        const std::uint64_t ms = host().busyWaitMilliseconds();
        line("color red");
        EXPECT_EQ(host().busyWaitMilliseconds() - ms, 16u) << "two refreshes; pause " << c.pause << ", stop " << c.stop;
        std::vector<int> colours;
        // Only the history entries added by this line are compared.
        for (std::size_t n = before; n < host().ledHistory().size(); ++n)
            colours.push_back(host().ledHistory()[n].colour);
        // While paused the LED is relit from the latch, so the colour it ends on is checked
        // instead of the sequence.
        if (c.pause) {
            EXPECT_EQ(console.ledColour(), 5) << "paused: readValue relit";
        } else {
            EXPECT_EQ(colours, c.colours) << "pause " << c.pause << ", stop " << c.stop;
        }
    }
}

TEST_F(ControllerTest, LedLatchesThePortAndHoldRoutinesShowIt) {
    color = 6;
    delay = kNoWait;
    led();
    // The latch keeps the port value of the lit half even though the cycle ends dark; this is what
    // pause_ex() shows below.
    EXPECT_EQ(lumapad::readValue, 0x06 | 0x11) << "the lit pattern with both switch inputs high";
    EXPECT_EQ(console.ledColour(), 0);

    lumapad::pause = 1;
    const std::uint64_t before = host().busyWaitMilliseconds();
    // Both routines are called in either state, and only the one whose flag is set acts, so the
    // pair costs a single refresh.
    pause_ex();
    stop_ex();
    EXPECT_EQ(console.ledColour(), 6);
    EXPECT_EQ(host().busyWaitMilliseconds() - before, 8u) << "one refresh";

    lumapad::pause = 0;
    lumapad::stop = 1;
    pause_ex();
    EXPECT_EQ(console.ledColour(), 6) << "pause_ex does nothing while stopped";
    stop_ex();
    EXPECT_EQ(console.ledColour(), 0);
    // Still measured from the first hold, so 16 is one refresh for the pause and one for the stop.
    EXPECT_EQ(host().busyWaitMilliseconds() - before, 16u);
}

// No blink cycle has run here, so there is no lit pattern to hold.
TEST_F(ControllerTest, PausedBeforeAnyLedShowsDark) {
    lumapad::pause = 1;
    pause_ex();
    EXPECT_EQ(console.ledColour(), 0);
}

TEST_F(ControllerTest, ColourCommandCountsOnlyAChange) {
    color = 4;
    lumapad::count = 3;
    std::strcpy(temp, "colorred");
    EXPECT_EQ(ledcolor(), 4);
    // Naming the colour already shown leaves the count at 3; the change to blue then makes it 4.
    EXPECT_EQ(lumapad::count, 3);
    std::strcpy(temp, "colorblue");
    EXPECT_EQ(ledcolor(), 2);
    EXPECT_EQ(lumapad::count, 4);
}

class SwitchTest : public ControllerTest {
protected:
    // Presses the switch and lets it go after a few more Port F reads, then runs the routine.
    void click(sim::PushSwitch& sw, void (*routine)()) {
        sw.press();
        // The release has to be scheduled before the call, since the routine keeps reading the
        // port until the switch is up and would otherwise not return.
        host().releaseAfterPortReads(sw, 4);
        routine();
    }
};

TEST_F(SwitchTest, SwitchesActInEveryState) {
    const struct {
        const char* name;
        int pause, stop, ledAfter;
    } states[] = {{"running", 0, 0, -1}, {"paused", 1, 0, -1}, {"stopped", 0, 1, 0}};
    for (const auto& st : states) {
        set({st.pause, st.stop, 7, 5, 1000});
        // The colour steps from 7 to 1, skipping 0, so the switch does not select dark.
        click(console.sw1(), sw1);
        EXPECT_EQ(color, 1) << st.name << ": white steps to green";
        EXPECT_EQ(lumapad::count, 6) << st.name;
        click(console.sw2(), sw2);
        EXPECT_EQ(delay, 500) << st.name;
        // Neither click may resume a paused program or restart a stopped one.
        EXPECT_EQ(lumapad::pause, st.pause);
        EXPECT_EQ(lumapad::stop, st.stop);
    }
    color = 0;
    click(console.sw1(), sw1);
    EXPECT_EQ(color, 1) << "from 0 to green";
}

// The display is refreshed as the press is seen and then once for every read that still finds the
// switch down: released after four reads, four refreshes.
TEST_F(SwitchTest, SwitchesRefreshTheDisplayFromThePressToTheRelease) {
    const struct {
        const char* name;
        sim::PushSwitch& sw;
        void (*routine)();
    } cases[] = {{"SW1", console.sw1(), sw1}, {"SW2", console.sw2(), sw2}};
    for (const auto& c : cases) {
        const std::uint64_t before = host().busyWaitMilliseconds();
        click(c.sw, c.routine);
        EXPECT_EQ(host().busyWaitMilliseconds() - before, 4u * 8) << c.name;
    }
}

TEST_F(SwitchTest, SwOneChangesTheColourAtThePressAndCountsAtTheRelease) {
    color = 2;
    lumapad::count = 0;
    console.sw1().press();
    // The switch is never let go, so the host has to end the routine, here after 20 port reads. By
    // then the colour has moved from 2 to 3, but the count is still waiting for the release.
    host().stopAfterPortReads('F', 20);
    ASSERT_TRUE(host().run(sw1));
    EXPECT_EQ(color, 3);
    EXPECT_EQ(lumapad::count, 0);
    // 0x10 selects the colour digit, the last one of a refresh.
    EXPECT_EQ(portLevels('A') & 0xF0, 0x10) << "display refreshed while held";
}

TEST_F(SwitchTest, UpSwitchesDoNothing) {
    const State before{0, 0, 3, 2, 250};
    set(before);
    const std::uint64_t ms = host().busyWaitMilliseconds();
    sw1();
    sw2();
    EXPECT_EQ(now(), before);
    // Unchanged busy-wait time shows that not even a refresh ran.
    EXPECT_EQ(host().busyWaitMilliseconds(), ms);
}

// The step count is the half-period divided by 14, fraction dropped, and each step takes 9 ms:
// 1000 gives 71 steps, or 639 ms. Zero and negative values do not wait at all.
TEST_F(ControllerTest, WaitStepsAreAFourteenthOfTheHalfPeriod) {
    for (const auto& [n, steps] : {std::pair{13, 0}, {14, 1}, {27, 1}, {140, 10}, {0, 0}, {-7500, 0}, {1000, 71}}) {
        const std::uint64_t before = host().busyWaitMilliseconds();
        delayM(n);
        EXPECT_EQ(host().busyWaitMilliseconds() - before, static_cast<std::uint64_t>(steps) * 9) << n;
    }
}

TEST_F(ControllerTest, WaitEndsAfterTheStepThatFindsASwitchOrKeyDown) {
    const struct {
        const char* name;
        std::function<void()> press;
        std::function<void()> release;
    } inputs[] = {
        {"SW1", [this] { console.sw1().press(); }, [this] { console.sw1().release(); }},
        {"SW2", [this] { console.sw2().press(); }, [this] { console.sw2().release(); }},
        {"key 7", [this] { keypad.press(7); }, [this] { keypad.release(7); }},
    };
    for (const auto& input : inputs) {
        input.press();
        const std::uint64_t before = host().busyWaitMilliseconds();
        // Undisturbed this would take 71 steps; a held input ends it after the first, which is
        // still completed.
        delayM(1000);
        EXPECT_EQ(host().busyWaitMilliseconds() - before, 9u) << input.name;
        // Let go again so that the next input is tested on its own.
        input.release();
    }
}

// The first line completes during the outer cycle and starts a nested one; the second completes
// inside that and must not start a third. Without this limit, steady typing would nest cycles ever
// deeper on the stack.
TEST_F(ControllerTest, LineCompletedInsideANestedCycleStartsNoFurtherCycle) {
    color = 4;
    delay = 280;  // 20 wait steps a half
    int deepest = 0;
    // Sampled at every register access, because the depth is back to 0 once led() returns.
    const sim::Subscription depth = host().registerAccessed.subscribe(
        [&](const sim::RegisterAccess&) { deepest = std::max(deepest, BlinkCycle::depth()); });
    console.typeWhileRunning("color blue\rblink 4\r");
    led();
    EXPECT_TRUE(console.allTyped());
    EXPECT_EQ(deepest, 2);
    EXPECT_EQ(color, 2);
    EXPECT_EQ(delay, 7500) << "the innermost line was still interpreted";
    EXPECT_EQ(BlinkCycle::depth(), 0);
    // Each prompt directly follows its own line, although the second line was handled inside the
    // first.
    EXPECT_EQ(console.takeSent(), "color blue" + kPrompt + "blink 4" + kPrompt);
}

}  // namespace
