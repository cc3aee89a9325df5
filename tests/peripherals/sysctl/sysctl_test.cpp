// System Control model: either gating register runs a clock, ready bits follow, gating listeners.
#include "sim/peripherals/sysctl/sysctl.h"

#include <gtest/gtest.h>

#include <vector>

#include "board/regs/sysctl.h"
#include "tests/peripherals/unknown_offsets.h"

namespace sim {
namespace {

struct GpioGating {
    std::uint32_t rcgc2, rcgcgpio;
    std::uint32_t clocked;  // ports expected running, bit n = port n
};

TEST(SysCtlTest, GpioPortRunsWhenEitherRegisterHasItsBit) {
    const GpioGating cases[] = {
        {0x00, 0x00, 0x00}, {RCGC2_GPIOF, 0x00, 0x20}, {0x00, RCGCGPIO_R5, 0x20}, {RCGC2_GPIOF, RCGCGPIO_R5, 0x20},
        {0x01, 0x02, 0x03}, {0x3F, 0x00, 0x3F},        {0xFF, 0xFF, 0x3F},  // the part has six ports
    };
    for (const GpioGating& c : cases) {
        SysCtl s;
        s.write(RCGC2, c.rcgc2);
        s.write(RCGCGPIO, c.rcgcgpio);
        for (unsigned port = 0; port < SysCtl::kGpioPorts; ++port)
            EXPECT_EQ(s.gpioClocked(port), ((c.clocked >> port) & 1u) != 0)
                << "RCGC2 0x" << std::hex << c.rcgc2 << " RCGCGPIO 0x" << c.rcgcgpio << " port " << port;
        EXPECT_EQ(s.read(PRGPIO), c.clocked);
        EXPECT_EQ(s.read(RCGC2), c.rcgc2);
        EXPECT_EQ(s.read(RCGCGPIO), c.rcgcgpio);
    }
}

TEST(SysCtlTest, ClearingOneRegisterLeavesTheOtherRunningTheClock) {
    SysCtl s;
    s.write(RCGC2, RCGC2_GPIOF);
    s.write(RCGCGPIO, RCGCGPIO_R5);
    s.write(RCGC2, 0);
    EXPECT_TRUE(s.gpioClocked(5));
    s.write(RCGCGPIO, 0);
    EXPECT_FALSE(s.gpioClocked(5));
    EXPECT_EQ(s.read(PRGPIO), 0u);
}

TEST(SysCtlTest, Uart0RunsFromLegacyOrPerPeripheralRegister) {
    for (const std::uint32_t reg : {RCGC1, RCGCUART}) {
        SysCtl s;
        EXPECT_FALSE(s.uartClocked(0));
        s.write(reg, reg == RCGC1 ? RCGC1_UART0 : RCGCUART_R0);
        EXPECT_TRUE(s.uartClocked(0)) << "offset 0x" << std::hex << reg;
        EXPECT_FALSE(s.uartClocked(1));
        EXPECT_EQ(s.read(PRUART), PRUART_R0);
    }
}

TEST(SysCtlTest, I2c3RunsFromRcgcI2c) {
    SysCtl s;
    s.write(RCGCI2C, RCGCI2C_R3);
    EXPECT_TRUE(s.i2cClocked(3));
    EXPECT_FALSE(s.i2cClocked(0));
    EXPECT_EQ(s.read(PRI2C), PRI2C_R3);
}

TEST(SysCtlTest, GatingListenerCalledOnlyWhenAClockChanges) {
    SysCtl s;
    int calls = 0;
    const Subscription counting = s.gatingChanged.subscribe([&] { ++calls; });
    s.write(RCGC2, RCGC2_GPIOF);
    EXPECT_EQ(calls, 1);
    s.write(RCGCGPIO, RCGCGPIO_R5);  // port F already runs
    EXPECT_EQ(calls, 1);
    s.write(RCGCI2C, RCGCI2C_R3);
    EXPECT_EQ(calls, 2);
    s.write(RCGC1, RCGC1_UART0);
    EXPECT_EQ(calls, 3);
    s.write(RCGC1, RCGC1_UART0);
    EXPECT_EQ(calls, 3);
}

TEST(SysCtlTest, ReadyRegistersIgnoreWrites) {
    SysCtl s;
    s.write(PRGPIO, 0x3F);
    EXPECT_EQ(s.read(PRGPIO), 0u);
}

TEST(SysCtlTest, ReportsOffsetsItDoesNotImplement) {
    SysCtl s;
    constexpr std::uint32_t RCC = 0x060;  // run-mode clock configuration: not modelled
    expectReportsOnlyUnknownOffsets(s, RCC, RCGC2);
}

}  // namespace
}  // namespace sim
