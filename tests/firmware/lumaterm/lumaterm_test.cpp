// lumaterm on the host: its line rules (colour, blink, everything else rejected with the help or
// the overflow notice), switches that act on release, and its half-period wait.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ledconsole/blink_cycle.h"
#include "ledconsole/led_state.h"
#include "ledconsole/line_editor.h"
#include "lumaterm/lumaterm.h"
#include "tests/firmware/console_host.h"
#include "tests/firmware/console_startup.h"
#include "tests/firmware/expected_console_texts.h"

// Feeds lumaterm's global state and routines directly on a simulated board and checks what comes
// out: text sent, LED colours and busy-wait time. Most tests share a fixture that resets the
// colour, delay and command buffer, then either submit a line through enter(), call a wait or
// switch routine directly, or run lumaterm_main until a preset stop. The last test uses a bare
// host instead and checks the register accesses of start-up. Text sent accumulates until
// takeSent() fetches it, so each check reads only what came after the previous fetch.
int lumaterm_main();

namespace {

using expected::kHelp;
using expected::kOverflow;
using expected::kPrompt;
using expected::kRejected;

// The firmware keeps its state in globals that outlive a fixture, so the constructor puts them
// back before each test.
class LumatermTest : public ::testing::Test {
protected:
    LumatermTest() {
        color = 0;
        delay = kInitialDelay;
        emptycmdbuf();
        // Drops whatever set-up has sent, so that a test's first takeSent() holds only its own
        // output.
        console.takeSent();
    }

    // Stands in for typing: the text goes straight into the buffer and its length into the global
    // index before enter() handles it. A failed ASSERT_LE leaves only this helper, which keeps
    // strcpy from running but lets the calling test go on.
    void line(const std::string& text) {
        ASSERT_LE(text.size(), static_cast<std::size_t>(kLineLimit));
        std::strcpy(console_cmd_buffer, text.c_str());
        in = static_cast<int>(text.size());
        enter();
    }

    // LED colours shown from history index `from` on.
    std::vector<int> coloursSince(std::size_t from) const {
        std::vector<int> colours;
        const auto& history = console.host.ledHistory();
        for (std::size_t n = from; n < history.size(); ++n) colours.push_back(history[n].colour);
        return colours;
    }

    firmware_test::ConsoleHost console;
};

// The delay is 30000 divided by the blink number, so 8 gives 3750, while 0 gives 0. Rejected lines
// must leave both globals at the values set before the call.
TEST_F(LumatermTest, ColourAndBlinkLinesApply) {
    const struct {
        const char* line;
        int colour;
        int delay;
        std::string answer;
    } cases[] = {
        {"color blue", 2, 1000, ""},        {"COLOR RED", 4, 1000, ""},
        {"blink 8", 0, 3750, ""},           {"blink 0", 0, 0, ""},
        {"color pink", 0, 1000, kRejected}, {"blink x", 0, 1000, kRejected},
        {"blink 1234", 0, 1000, kRejected}, {"blink color", 0, 1000, kRejected},
    };
    for (const auto& c : cases) {
        color = 0;
        delay = 1000;
        line(c.line);
        EXPECT_EQ(color, c.colour) << c.line;
        EXPECT_EQ(delay, c.delay) << c.line;
        EXPECT_EQ(console.takeSent(), c.answer + kPrompt) << c.line;
    }
}

// Length decides at the limit: kLineLimit - 1 characters are still rejected with the help, one
// more gives the overflow notice, whatever the text.
TEST_F(LumatermTest, OtherLinesGetTheHelpAndAFullLineTheOverflowNotice) {
    const struct {
        std::string line;
        std::string answer;
    } cases[] = {
        {"", kRejected},
        {"pause", kRejected},
        {"stop", kRejected},
        {std::string(kLineLimit - 1, 'x'), kRejected},
        {std::string(kLineLimit, 'x'), kOverflow},
        {"colo" + std::string(kLineLimit - 4, ' '), kOverflow},
    };
    for (const auto& c : cases) {
        color = 3;
        line(c.line);
        EXPECT_EQ(color, 3);
        EXPECT_EQ(console.takeSent(), c.answer + kPrompt) << c.line.size() << " characters";
    }
}

TEST_F(LumatermTest, EveryLineEndsWithOneBlinkCycle) {
    color = 5;
    delay = 20;  // ten wait steps a half
    const std::size_t from = console.host.ledHistory().size();
    const std::uint64_t before = console.host.busyWaitMilliseconds();
    // A rejected line still blinks once: 5 for 10 ms, then dark for 10 ms, 20 ms in all.
    line("pause");
    EXPECT_EQ(coloursSince(from), (std::vector<int>{5, 0}));
    EXPECT_EQ(console.host.busyWaitMilliseconds() - before, 20u);
}

// Each step is one millisecond and the halving drops the remainder, so 3 waits 1 and 1 waits none;
// negative values do not wait.
TEST_F(LumatermTest, WaitStepsAreHalfTheHalfPeriodAndEndOnASwitch) {
    for (const auto& [n, steps] : {std::pair{1, 0}, {2, 1}, {3, 1}, {3750, 1875}, {0, 0}, {-7500, 0}}) {
        const std::uint64_t before = console.host.busyWaitMilliseconds();
        delayM(n);
        EXPECT_EQ(console.host.busyWaitMilliseconds() - before, static_cast<std::uint64_t>(steps)) << n;
    }
    console.sw2().press();
    const std::uint64_t before = console.host.busyWaitMilliseconds();
    delayM(3750);
    // With the switch already down, one step passes before the wait ends, instead of 1875.
    EXPECT_EQ(console.host.busyWaitMilliseconds() - before, 1u);
}

TEST_F(LumatermTest, SwitchesActAfterTheirReleaseAndAtLeastAHundredMilliseconds) {
    const struct {
        sim::PushSwitch* sw;
        void (*routine)();
        int colourAfter;
        int delayAfter;
    } cases[] = {
        {&console.sw1(), sw1, 1, 1000},
        {&console.sw2(), sw2, 0, 500},
    };
    for (const auto& c : cases) {
        color = 0;
        delay = 1000;
        c.sw->press();
        const std::uint64_t before = console.host.busyWaitMilliseconds();
        // Still held: nothing changes yet.
        console.host.stopAfterPortReads('F', 50);
        ASSERT_TRUE(console.host.run(c.routine));
        EXPECT_EQ(color, 0);
        EXPECT_EQ(delay, 1000);
        EXPECT_EQ(console.host.busyWaitMilliseconds() - before, 100u);
        // Must be scheduled before the call, which returns only once the switch is up.
        console.host.releaseAfterPortReads(*c.sw, 5);
        c.routine();  // seen down once more, so another 100 ms and then the release
        EXPECT_EQ(color, c.colourAfter);
        EXPECT_EQ(delay, c.delayAfter);
    }
}

TEST_F(LumatermTest, StartsWithTheHelpAndThePromptAndKeepsTheLedDark) {
    // The stop has to be set first, since it is what ends lumaterm_main here.
    console.host.stopAt(console.host.board.clock.now() + sim::seconds(1));
    ASSERT_TRUE(console.host.run([] { lumaterm_main(); }));
    EXPECT_EQ(console.takeSent(), kHelp + ">");
    EXPECT_EQ(console.ledColour(), 0);
    EXPECT_EQ(BlinkCycle::depth(), 0);
}

// The start-up of lumapad without the keypad and the display: no access to Ports B, C or E.
TEST(LumatermStartUp, SetsUpInOrderThenSendsTheHelpAndTheFirstPrompt) {
    using namespace firmware_test;
    sim::HostBoard host;
    const StartUp s = startUp(host, lumaterm_main);
    // Guards the iterator range below, which would otherwise run past a shorter log.
    ASSERT_GE(s.accesses.size(), kPortFSetUp.size());
    EXPECT_EQ(std::vector(s.accesses.begin(), s.accesses.begin() + kPortFSetUp.size()), kPortFSetUp);
    expectStepsInOrder(s.accesses, {kClockUart0, kClockPortA, kPa0Receive, kPa1Transmit, kPinsToUart, kIntegerDivisor,
                                    kFractionalDivisor, kLine8N1, kUartOn, kFirstByte});
    for (const sim::RegisterAccess& a : s.accesses)
        for (const std::uint32_t port : {GPIO_PORTB_BASE, GPIO_PORTC_BASE, GPIO_PORTE_BASE})
            EXPECT_FALSE(a.address >= port && a.address < port + 0x1000) << std::hex << a.address;
    EXPECT_EQ(s.sent, kHelp + ">");
}

}  // namespace
