// The shared console texts, colour names, blink speeds and SW2 halving chain on the host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ledconsole/commands.h"
#include "ledconsole/console_texts.h"
#include "ledconsole/led_state.h"
#include "ledconsole/line_editor.h"
#include "tests/firmware/console_host.h"
#include "tests/firmware/expected_console_texts.h"

// The programs' own colour command, here without a counter.
int ledcolor() { return namedColour() != 0 ? namedColour() : color; }

namespace {

using expected::kHelp;
using expected::kNotice;

// Commands go straight into temp, where the normalised line is kept, so the command functions run
// without the line editor.
class CommandsTest : public ::testing::Test {
protected:
    // Drops anything sent before the test body, so the output checks see only what the test
    // caused.
    void SetUp() override { console.takeSent(); }

    void setTemp(const char* command) {
        // A failed assertion returns from this helper before the copy, so an overlong command is
        // not written; the calling test itself goes on.
        ASSERT_LE(std::strlen(command), static_cast<std::size_t>(kLineLimit));
        std::strcpy(temp, command);
    }

    firmware_test::ConsoleHost console;
};

TEST_F(CommandsTest, TextsGoOutByteForByte) {
    // Fixed lengths catch an accidental edit of the expected texts themselves.
    EXPECT_EQ(kHelp.size(), 172u);
    EXPECT_EQ(kNotice.size(), 21u);
    instruction();
    EXPECT_EQ(console.takeSent(), kHelp);
    invalidCommand();
    EXPECT_EQ(console.takeSent(), kNotice + kHelp);
    sendText(kPrompt);
    EXPECT_EQ(console.takeSent(), "\n\r>");
}

// The whole command must match: a prefix, a suffix or two names run together give 0, the same as
// no colour.
TEST_F(CommandsTest, ColourNamesAreExactNormalisedCommands) {
    const struct {
        const char* command;
        int code;
    } cases[] = {
        {"colorgreen", 1},   {"colorblue", 2},  {"colorcyan", 3},      {"colorred", 4},  {"coloryellow", 5},
        {"colormagenta", 6}, {"colorwhite", 7}, {"colorpink", 0},      {"xcolorred", 0}, {"colorredx", 0},
        {"color", 0},        {"blinkcolor", 0}, {"colorgreenblue", 0},
    };
    for (const auto& c : cases) {
        setTemp(c.command);
        EXPECT_EQ(namedColour(), c.code) << c.command;
    }
    EXPECT_EQ(console.takeSent(), "") << "naming a colour sends nothing";
}

// The half-period is 30000 divided by the number, fraction dropped: 30000 / 32 gives 937. A sign
// is accepted, and text after the digits is ignored, as in blink4x.
TEST_F(CommandsTest, BlinkSpeedsGiveTheirHalfPeriods) {
    const struct {
        const char* command;
        int halfPeriod;
    } cases[] = {
        {"blink0", 0},      {"blink1", 30000}, {"blink2", 15000}, {"blink3", 10000},
        {"blink4", 7500},   {"blink8", 3750},  {"blink16", 1875}, {"blink32", 937},
        {"blink-4", -7500}, {"blink4x", 7500}, {"blink999", 30},  {"blink+2", 15000},
    };
    for (const auto& c : cases) {
        // 1234 is no expected result, so a speed that left the old value in place would fail.
        delay = 1234;
        setTemp(c.command);
        EXPECT_EQ(ledblink(), c.halfPeriod) << c.command;
        EXPECT_EQ(console.takeSent(), "") << c.command;
    }
}

// A single 0 is a valid speed, but 00 and -0 are refused.
TEST_F(CommandsTest, RejectedSpeedsSendTheNoticeAndKeepTheHalfPeriod) {
    // No digits, only zeros, a letter first, the word not at the start, and arguments longer than
    // the three characters a speed may have.
    for (const char* command : {"blink", "blink00", "blinkx", "blink-0", "xblink4", "blinkcolor", "blink1234",
                                "blink0000", "blink4444444444444444444444"}) {
        delay = 1234;
        setTemp(command);
        EXPECT_EQ(ledblink(), 1234) << command;
        EXPECT_EQ(console.takeSent(), kNotice + kHelp) << command;
    }
}

// A line that merely contains one of the two words is taken even when it is rejected, as
// xcolorblue and blinkcolor show; pause and the empty line are left for the caller to interpret.
TEST_F(CommandsTest, ColourWinsOverBlinkAndOtherCommandsAreLeft) {
    const struct {
        const char* command;
        bool taken;
        int colour;
        int delay;
    } cases[] = {
        {"colorred", true, 4, 1000},   {"blink4", true, 0, 7500}, {"blinkcolor", true, 0, 1000},
        {"xcolorblue", true, 0, 1000}, {"pause", false, 0, 1000}, {"", false, 0, 1000},
    };
    for (const auto& c : cases) {
        color = 0;
        delay = 1000;
        setTemp(c.command);
        EXPECT_EQ(interpretColourOrBlink(), c.taken) << c.command;
        EXPECT_EQ(color, c.colour) << c.command;
        EXPECT_EQ(delay, c.delay) << c.command;
    }
}

// Halving drops the fraction towards zero, so -937 gives -468. From 1000 the chain goes from 31 to
// 0 and then back to 1000; the other two pass through 1 or -1 instead.
TEST_F(CommandsTest, HalvingChainsWrapBackToTheInitialHalfPeriod) {
    const struct {
        int from;
        std::vector<int> chain;
    } cases[] = {
        {1000, {500, 250, 125, 62, 31, 0, 1000}},
        {937, {468, 234, 117, 58, 29, 14, 7, 3, 1, 1000}},
        {-7500, {-3750, -1875, -937, -468, -234, -117, -58, -29, -14, -7, -3, -1, 1000}},
    };
    for (const auto& c : cases) {
        int halfPeriod = c.from;
        std::vector<int> chain;
        // Each result is the next input, so the whole chain is checked, not just single steps.
        for (std::size_t n = 0; n < c.chain.size(); ++n) chain.push_back(halfPeriod = halvedDelay(halfPeriod));
        EXPECT_EQ(chain, c.chain) << "from " << c.from;
    }
}

}  // namespace
