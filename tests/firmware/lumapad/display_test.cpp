// lumapad's seven-segment display on the host: the digit sequence of a refresh, the select written
// before the pattern, the counter wrap, and what stays lit between refreshes.
#include <gtest/gtest.h>

#include <vector>

#include "board/reg.h"
#include "board/regs/gpio.h"
#include "tests/firmware/lumapad/lumapad_host.h"

namespace {

using firmware_test::LumapadTest;

// Indexed by digit, these are the values Port B should carry.
constexpr std::uint32_t kPatterns[] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

class DisplayTest : public LumapadTest {
protected:
    struct Write {
        char port;
        std::uint32_t value;
        bool operator==(const Write&) const = default;
    };

    // Port A and Port B data writes of one refresh.
    std::vector<Write> refresh() {
        // Both ports share one list, so the order of select and pattern is compared as well as
        // their values.
        std::vector<Write> writes;
        const sim::Subscription watch = host().registerAccessed.subscribe([&](const sim::RegisterAccess& a) {
            if (!a.write) return;
            if (a.address == GPIO_PORTA_BASE + GPIODATA_ALL) writes.push_back({'A', a.value});
            if (a.address == GPIO_PORTB_BASE + GPIODATA_ALL) writes.push_back({'B', a.value});
        });
        // The subscription has to be in place before this call, or the first writes would be
        // missed.
        ssd();
        return writes;
    }
};

// The positions are the tens and units of the count, a constant 0 and the colour: count 42 with
// colour 5 gives 4, 2, 0, 5. A count of 100 wraps before its digits are taken, so it shows 0, 0.
TEST_F(DisplayTest, RefreshSelectsEachDigitBeforeItsPattern) {
    const struct {
        int count;
        int colour;
        int digits[4];
    } cases[] = {
        {1, 4, {0, 1, 0, 4}}, {99, 7, {9, 9, 0, 7}}, {100, 2, {0, 0, 0, 2}},
        {0, 0, {0, 0, 0, 0}}, {42, 5, {4, 2, 0, 5}},
    };
    for (const auto& c : cases) {
        lumapad::count = c.count;
        color = c.colour;
        const std::uint64_t before = host().busyWaitMilliseconds();
        const std::vector<Write> expected{
            {'A', 0x80}, {'B', kPatterns[c.digits[0]]}, {'A', 0x40}, {'B', kPatterns[c.digits[1]]},
            {'A', 0x20}, {'B', kPatterns[c.digits[2]]}, {'A', 0x10}, {'B', kPatterns[c.digits[3]]},
        };
        EXPECT_EQ(refresh(), expected) << "count " << c.count;
        EXPECT_EQ(host().busyWaitMilliseconds() - before, 8u) << "two busy-wait ms a digit";
    }
}

TEST_F(DisplayTest, OnlyTheColourDigitStaysLitBetweenRefreshes) {
    color = 6;
    lumapad::count = 37;
    ssd();
    EXPECT_EQ(portLevels('A') & 0xF0, 0x10);
    // The last pattern written is the colour's, whatever the count is.
    EXPECT_EQ(portLevels('B'), kPatterns[6]);
    EXPECT_EQ(host().board.uart0.receiverEnabled(), true) << "the select writes leave the UART pins";
}

TEST_F(DisplayTest, SetUpTakesTheDisplayPinsFromTheirResetFunctions) {
    // The mask covers PA0, PA1 and the four selects PA4 to PA7: the first two must keep their
    // alternate function, the selects must be plain GPIO.
    EXPECT_EQ(reg::read(GPIO_PORTA_BASE + GPIOAFSEL) & 0xF3, 0x03u) << "PA0 and PA1 stay with UART0";
    EXPECT_EQ(reg::read(GPIO_PORTB_BASE + GPIOAFSEL), 0u);
    for (int digit = 0; digit < 10; ++digit) {
        displaySSD(digit);
        EXPECT_EQ(portLevels('B'), kPatterns[digit]) << "every segment line follows the data register";
    }
    for (const std::uint32_t select : {0x80u, 0x40u, 0x20u, 0x10u}) {
        reg::write(GPIO_PORTA_BASE + GPIODATA_ALL, select);
        EXPECT_EQ(portLevels('A') & 0xF0, select);
    }
}

TEST_F(DisplayTest, OnlyDigitValuesChangeTheSegments) {
    displaySSD(3);
    // Values outside 0 to 9 keep the previous pattern. The smallest int is written as a
    // subtraction because 2147483648 does not fit an int.
    for (const int value : {10, -1, 100, -2147483647 - 1}) {
        displaySSD(value);
        EXPECT_EQ(portLevels('B'), kPatterns[3]) << value;
    }
    EXPECT_EQ(lumapad::count, 0);
}

// The wrap tests for equality, so it relies on the count rising by one between refreshes; a count
// already past 100 is left as it is.
TEST_F(DisplayTest, CounterWrapsOnlyAtExactlyOneHundred) {
    for (const auto& [before, after] : {std::pair{99, 99}, {100, 0}, {101, 101}, {150, 150}}) {
        lumapad::count = before;
        ssd();
        EXPECT_EQ(lumapad::count, after) << before;
    }
}

}  // namespace
