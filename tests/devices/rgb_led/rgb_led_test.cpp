// The RGB LED on PF1-PF3: its colour from the pins, and the history of its changes.
#include <gtest/gtest.h>

#include "board/regs/gpio.h"
#include "sim/devices/rgb_led/rgb_led.h"
#include "tests/board/board_fixture.h"

namespace sim {
namespace {

using test::BoardTest;

TEST_F(BoardTest, LedShowsTheColourOfThePattern) {
    setUpPortF();
    const struct {
        std::uint32_t pattern;
        int colour;
        const char* name;
    } cases[] = {{0x08, 1, "green"},  {0x04, 2, "blue"},    {0x0C, 3, "cyan"},  {0x02, 4, "red"},
                 {0x0A, 5, "yellow"}, {0x06, 6, "magenta"}, {0x0E, 7, "white"}, {0x00, 0, "off"}};
    for (const auto& c : cases) {
        write(GPIODATA_ALL, c.pattern);
        EXPECT_EQ(board.device<RgbLed>("RGB LED").colour(), c.colour) << "pattern 0x" << std::hex << c.pattern;
        EXPECT_EQ(RgbLed::colourName(c.colour), c.name);
    }
    EXPECT_EQ(RgbLed::colourName(8), "?");
}

TEST_F(BoardTest, LedHistoryRecordsEachChangeWithItsTime) {
    setUpPortF();
    board.clock.advanceTo(microseconds(1));
    write(GPIODATA_ALL, 0x08);
    board.clock.advanceTo(microseconds(2));
    write(GPIODATA_ALL, 0x18);  // PF4 is an input: no colour change
    board.clock.advanceTo(microseconds(3));
    write(GPIODATA_ALL, 0x00);
    const std::vector<RgbLed::Change> expected{{{}, 0}, {microseconds(1), 1}, {microseconds(3), 0}};
    EXPECT_EQ(board.device<RgbLed>("RGB LED").history(), expected);
}

}  // namespace
}  // namespace sim
