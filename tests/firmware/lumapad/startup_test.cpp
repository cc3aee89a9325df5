// lumapad's start-up on the host: Port F, the console's pins, the keypad and the display set up
// in that order before the UART's line, then the help text and the first prompt.
#include <gtest/gtest.h>

#include "tests/firmware/console_startup.h"

int lumapad_main();

namespace {

using namespace firmware_test;

TEST(LumapadStartUp, SetsUpInOrderThenSendsTheHelpAndTheFirstPrompt) {
    sim::HostBoard host;
    const StartUp s = startUp(host, lumapad_main);
    ASSERT_GE(s.accesses.size(), kPortFSetUp.size());
    EXPECT_EQ(std::vector(s.accesses.begin(), s.accesses.begin() + kPortFSetUp.size()), kPortFSetUp);
    expectStepsInOrder(s.accesses, {
                                       kClockUart0,
                                       kClockPortA,
                                       kPa0Receive,
                                       kPa1Transmit,
                                       kPinsToUart,
                                       {"keypad columns", GPIO_PORTC_BASE + GPIOPUR, 0xF0, 0xF0},
                                       {"keypad rows", GPIO_PORTE_BASE + GPIODIR, 0x0F, 0x0F},
                                       {"rows low", GPIO_PORTE_BASE + GPIODATA_ALL, 0x0F, 0x00},
                                       {"digit selects", GPIO_PORTA_BASE + GPIODIR, 0xF0, 0xF0},
                                       {"segments", GPIO_PORTB_BASE + GPIODEN, 0xFF, 0xFF},
                                       kIntegerDivisor,
                                       kFractionalDivisor,
                                       kLine8N1,
                                       kUartOn,
                                       kFirstByte,
                                   });
    EXPECT_EQ(s.sent, expected::kHelp + ">");
}

}  // namespace
