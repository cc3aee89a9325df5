// The board-support LED patterns and busy-wait delay, run on the host against the board model.
#include <gtest/gtest.h>

#include "board/delay.h"
#include "board/led.h"
#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/switches.h"
#include "sim/host/host_board.h"

namespace {

// Brings up Port F on a fresh host board for each test, with the LED pins as outputs and both
// switches as pulled-up inputs.
class BoardSupportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The port's clock comes first, since its registers can't be used without it.
        reg::setBits(SYSCTL_BASE + RCGC2, RCGC2_GPIOF);
        // SW2 sits on a locked pin: GPIOCR accepts the write only after the key, and the pin's
        // digital enable and pull-up below depend on that commit.
        reg::write(GPIO_PORTF_BASE + GPIOLOCK, GPIO_LOCK_KEY);
        reg::write(GPIO_PORTF_BASE + GPIOCR, SW2);
        reg::write(GPIO_PORTF_BASE + GPIODIR, LED_PINS);
        reg::write(GPIO_PORTF_BASE + GPIODEN, GPIO_ALL_PINS);
        reg::write(GPIO_PORTF_BASE + GPIOPUR, SW1 | SW2);
    }

    sim::HostBoard host;
};

TEST_F(BoardSupportTest, ColourPatternsLightTheirLeds) {
    const struct {
        int code;
        // Codes 1, 2 and 4 each light one LED and the others combine them: 3 is 0x08 | 0x04 =
        // 0x0C.
        std::uint32_t pattern;
    } cases[] = {{1, 0x08}, {2, 0x04}, {3, 0x0C}, {4, 0x02}, {5, 0x0A}, {6, 0x06}, {7, 0x0E}};
    for (const auto& c : cases) {
        EXPECT_EQ(ledPattern(c.code), c.pattern) << "code " << c.code;
        reg::write(GPIO_PORTF_BASE + GPIODATA_ALL, ledPattern(c.code));
        EXPECT_EQ(host.board.device<sim::RgbLed>("RGB LED").colour(), c.code);
    }
    // Zero and codes outside 1 to 7 give no LED at all.
    EXPECT_EQ(ledPattern(0), 0u);
    EXPECT_EQ(ledPattern(8), 0u);
    EXPECT_EQ(ledPattern(-1), 0u);
}

TEST_F(BoardSupportTest, SwitchesReadUpWhateverPatternWasWritten) {
    for (int code = 0; code < COLOUR_COUNT; ++code) {
        // The patterns hold zeros in the switch bits, but those pins are inputs, so the pull-ups
        // still decide what is read.
        reg::write(GPIO_PORTF_BASE + GPIODATA_ALL, ledPattern(code));
        const std::uint32_t data = reg::read(GPIO_PORTF_BASE + GPIODATA_ALL);
        EXPECT_FALSE(switchDown(data, SW1)) << "code " << code;
        EXPECT_FALSE(switchDown(data, SW2)) << "code " << code;
    }
}

TEST_F(BoardSupportTest, DelayRunsOneBusyWaitMillisecondPerCount) {
    const struct {
        int n;
        std::uint64_t milliseconds;
    } cases[] = {{0, 0}, {-5, 0}, {1, 1}, {2, 2}, {100, 100}};
    for (const auto& c : cases) {
        // Both counters run on across the cases, so each case compares differences.
        const std::uint64_t before = host.busyWaitMilliseconds();
        const sim::Cycles start = host.board.clock.cycles();
        delayMs(c.n);
        EXPECT_EQ(host.busyWaitMilliseconds() - before, c.milliseconds) << "delayMs(" << c.n << ")";
        // The cycle count must match exactly, so counts of 0 and -5 cost no time at all.
        EXPECT_EQ(host.board.clock.cycles() - start, c.milliseconds * sim::kBusyWaitMillisecondCycles);
    }
}

}  // namespace
