// The SSIs on the board's pins: each module's signals reach every pin that can carry them, but
// only while GPIOPCTL selects them there (SSI1 on PD0-PD3 or PF0-PF3, SSI3 on PD0-PD3 with
// another code), and a module reads the level of the pin set to carry its input.
#include <gtest/gtest.h>

#include "board/regs/gpio.h"
#include "board/regs/ssi.h"
#include "board/regs/sysctl.h"
#include "sim/board/board.h"
#include "sim/peripherals/ssi/ssi.h"

namespace sim {
namespace {

class SsiPinsTest : public ::testing::Test {
protected:
    void clockAll() {
        board.bus.write(SYSCTL_BASE + RCGCGPIO, 0x3F);
        board.bus.write(SYSCTL_BASE + RCGCSSI, 0x0F);
        board.clock.advanceByCycles(SysCtl::kSettleCycles);
    }
    // Pins 0-3 of the port as alternate function `code`, digital.
    void route(std::uint32_t port, std::uint32_t code) {
        if (port == GPIO_PORTF_BASE) {
            board.bus.write(port + GPIOLOCK, GPIO_LOCK_KEY);
            board.bus.write(port + GPIOCR, 0x01);  // PF0 is behind the commit lock
        }
        board.bus.write(port + GPIOAFSEL, 0x0F);
        board.bus.write(port + GPIOPCTL, code * 0x1111);
        board.bus.write(port + GPIODEN, 0x0F);
    }
    void master(std::uint32_t base, std::uint32_t cr0) {
        board.bus.write(base + SSICPSR, 2);
        board.bus.write(base + SSICR0, cr0);
        board.bus.write(base + SSICR1, SSICR1_SSE);
    }
    Level level(char port, std::uint8_t pin) const { return board.net({port, pin}).level(); }

    Board board{WiringOptions{.links = false}};
};

TEST_F(SsiPinsTest, Ssi1ReachesWhicheverOfItsPinSetsIsSelected) {
    clockAll();
    master(SSI1_BASE, SSICR0_DSS_8);               // idles with its clock low
    master(SSI3_BASE, SSICR0_SPO | SSICR0_DSS_8);  // and SSI3 with its clock high
    route(GPIO_PORTF_BASE, 2);
    EXPECT_EQ(level('F', 2), Level::Low) << "SSI1CLK on PF2";
    EXPECT_EQ(level('F', 3), Level::High) << "SSI1FSS on PF3";
    EXPECT_EQ(level('F', 1), Level::Low) << "SSI1TX on PF1";
    EXPECT_EQ(level('D', 0), Level::High) << "PD0 not set up: only its pull-up";
    route(GPIO_PORTD_BASE, 2);
    EXPECT_EQ(level('D', 0), Level::Low) << "SSI1CLK on PD0 as well";
    route(GPIO_PORTD_BASE, 1);
    EXPECT_EQ(level('D', 0), Level::High) << "code 1 gives PD0 to SSI3";
    EXPECT_EQ(level('F', 2), Level::Low) << "and SSI1 keeps PF2";
}

TEST_F(SsiPinsTest, AModuleReadsTheLevelOfThePinCarryingItsInput) {
    clockAll();
    Ssi& ssi3 = board.chip.block<Ssi>("SSI3");
    route(GPIO_PORTD_BASE, 1);
    Net& rx = board.net({'D', 2});
    const Net::Party probe = rx.attach("probe");
    rx.set(probe, Drive::High);
    EXPECT_TRUE(ssi3.receivePin.high());
    EXPECT_FALSE(board.chip.block<Ssi>("SSI1").receivePin.high()) << "PD2 is SSI3's, not SSI1's";
    board.bus.write(GPIO_PORTD_BASE + GPIOPCTL, 0x2222);
    EXPECT_FALSE(ssi3.receivePin.high()) << "given to SSI1: SSI3 sees nothing there";
    EXPECT_TRUE(board.chip.block<Ssi>("SSI1").receivePin.high());

    // SSI1 masters a word out of PD3 with PD2's level sampled back in.
    master(SSI1_BASE, SSICR0_DSS_8);
    board.bus.write(SSI1_BASE + SSIDR, 0x5A);
    board.clock.advanceByCycles(100);
    EXPECT_EQ(board.bus.read(SSI1_BASE + SSIDR), 0xFFu) << "PD2 held high";
}

}  // namespace
}  // namespace sim
