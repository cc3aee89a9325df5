// The 74HC595 with its eight LEDs: each SRCLK rising edge shifts SER in, RCLK's rising edge
// latches, and the outputs read as the byte shifted in.
#include <gtest/gtest.h>

#include "sim/devices/shift_register_leds/shift_register_leds.h"
#include "tests/devices/spi/spi_bench.h"

namespace sim {
namespace {

class ShiftRegisterLedsTest : public ::testing::Test {
protected:
    void latch() {
        bench.high(rclk);
        bench.low(rclk);
    }

    test::SpiBench bench;
    Terminal& rclk = bench.terminal("RCLK", Drive::Low);
    ShiftRegisterLeds leds{"74HC595", bench.bus, rclk};
};

TEST_F(ShiftRegisterLedsTest, TheOutputsShowTheStagesOnlyWhenLatched) {
    bench.transfer(0x81);
    EXPECT_EQ(leds.stages(), 0x81);
    EXPECT_EQ(leds.outputs(), 0x00) << "not latched yet";
    latch();
    EXPECT_EQ(leds.outputs(), 0x81);
    EXPECT_EQ(ShiftRegisterLeds::bits(leds.outputs()), "10000001");
    bench.transfer(0x3C);
    bench.low(rclk);  // no rising edge
    EXPECT_EQ(leds.outputs(), 0x81);
    latch();
    EXPECT_EQ(leds.outputs(), 0x3C);
}

TEST_F(ShiftRegisterLedsTest, EachEdgeShiftsOneStageOn) {
    // Four bits in: the earlier byte's lower half moves up, the new bits fill QD..QA.
    bench.transfer(0x0F);
    bench.clockBits(4);  // zeros
    latch();
    EXPECT_EQ(leds.outputs(), 0xF0);
    bench.clock.advanceTo(microseconds(500));
    bench.transfer(0x01);
    latch();
    EXPECT_EQ(leds.history(),
              (std::vector<ShiftRegisterLeds::Change>{{Time{}, 0x00}, {Time{}, 0xF0}, {microseconds(500), 0x01}}));
}

TEST_F(ShiftRegisterLedsTest, StatusAndStateShowQhFirst) {
    EXPECT_EQ(leds.status(false), "") << "nothing latched yet: no room taken";
    bench.transfer(0x06);
    latch();
    EXPECT_EQ(leds.status(false), "leds 00000110");
    json::Object state;
    leds.writeState(state);
    EXPECT_EQ(state.str(), R"({"leds":{"lit":"00000110","shift_register":"00000110"}})");
}

}  // namespace
}  // namespace sim
