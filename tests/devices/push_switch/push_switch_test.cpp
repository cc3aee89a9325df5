// SW1 and SW2 on PF4 and PF0: each pulls its pin low while pressed.
#include <gtest/gtest.h>

#include "board/regs/gpio.h"
#include "sim/devices/push_switch/push_switch.h"
#include "tests/board/board_fixture.h"

namespace sim {
namespace {

using test::BoardTest;

TEST_F(BoardTest, SwitchesReadLowOnlyWhilePressed) {
    setUpPortF();
    const auto data = [&] { return board.bus.read(GPIO_PORTF_BASE + GPIODATA_ALL); };
    EXPECT_EQ(data() & 0x11, 0x11u);
    board.device<PushSwitch>("SW1").press();
    EXPECT_TRUE(board.device<PushSwitch>("SW1").pressed());
    EXPECT_EQ(data() & 0x11, 0x01u);
    board.device<PushSwitch>("SW2").press();
    EXPECT_EQ(data() & 0x11, 0x00u);
    board.device<PushSwitch>("SW1").release();
    board.device<PushSwitch>("SW2").release();
    EXPECT_FALSE(board.device<PushSwitch>("SW2").pressed());
    EXPECT_EQ(data() & 0x11, 0x11u);
}

TEST_F(BoardTest, Sw2ReadsLowWithoutTheCommittedPullUp) {
    clockPortF();
    write(GPIODEN, 0xFF);
    write(GPIOPUR, 0x11);  // PF0 is still locked: neither enabled nor pulled up
    EXPECT_EQ(board.bus.read(GPIO_PORTF_BASE + GPIODATA_ALL) & 0x11, 0x10u);
}

}  // namespace
}  // namespace sim
