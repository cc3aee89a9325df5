// The PWM outputs on the board: an output reaches the pins that can carry it while GPIOPCTL
// selects it there, and RCC's divider sets the counting rate.
#include <gtest/gtest.h>

#include "board/regs/gpio.h"
#include "board/regs/pwm.h"
#include "board/regs/sysctl.h"
#include "sim/board/board.h"

namespace sim {
namespace {

constexpr std::uint8_t kPf1 = 1u << 1;  // M1PWM5: generator 2's B

class PwmPinsTest : public ::testing::Test {
protected:
    PwmPinsTest() {
        board.bus.write(SYSCTL_BASE + RCGCGPIO, GPIO_PORT_BIT(5));
        board.bus.write(SYSCTL_BASE + RCGCPWM, 0x2);
        board.clock.advanceByCycles(SysCtl::kSettleCycles);
        // Generator 2 of PWM1: B high from LOAD to CMPB, 25 of each 100 clocks.
        pwm(PWM_GEN(2) + PWMnLOAD, 99);
        pwm(PWM_GEN(2) + PWMnCMPB, 74);
        pwm(PWM_GEN(2) + PWMnGENB, PWM_ACT_HIGH << PWMnGEN_ACTLOAD_SHIFT | PWM_ACT_LOW << PWMnGEN_ACTCMPBD_SHIFT);
        pwm(PWMENABLE, 1u << 5);
    }
    void pwm(std::uint32_t offset, std::uint32_t value) { board.bus.write(PWM1_BASE + offset, value); }
    void portF(std::uint32_t offset, std::uint32_t value) { board.bus.write(GPIO_PORTF_BASE + offset, value); }
    // How long PF1's net is high over `span` cycles from now, in cycles.
    Cycles highFor(Cycles span) {
        Cycles high = 0, last = board.clock.cycles();
        bool level = board.net({'F', 1}).high();
        const Subscription watching = board.net({'F', 1}).changed.subscribe([&](const Net::Change& c) {
            if (level) high += board.clock.cycleAt(c.at) - last;
            last = board.clock.cycleAt(c.at);
            level = c.level == Level::High;
        });
        board.clock.advanceByCycles(span);
        if (level) high += board.clock.cycles() - last;
        return high;
    }

    Board board;
};

TEST_F(PwmPinsTest, AnOutputDrivesItsPinOnlyWhileGpioPctlSelectsIt) {
    const struct {
        const char* name;
        std::uint32_t pctl;
        Cycles high;  // of 1000 cycles
    } cases[] = {
        {"M1PWM5 selected", GPIOPCTL_PMC(1, GPIOPCTL_M1PWM), 250},
        {"another function", GPIOPCTL_PMC(1, GPIOPCTL_M0PWM), 0},
    };
    pwm(PWM_GEN(2) + PWMnCTL, PWMnCTL_ENABLE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        portF(GPIOAFSEL, kPf1);
        portF(GPIOPCTL, c.pctl);
        portF(GPIODEN, kPf1);
        board.clock.advanceByCycles(1000 - board.clock.cycles() % 100);  // from a period's start
        EXPECT_EQ(highFor(1000), c.high);
    }
    EXPECT_EQ(board.gpio('F').pinFunction(1), "af4");
    portF(GPIOPCTL, GPIOPCTL_PMC(1, GPIOPCTL_M1PWM));
    EXPECT_EQ(board.gpio('F').pinFunction(1), "M1PWM5");
}

TEST_F(PwmPinsTest, RccsDividerSlowsTheCounter) {
    portF(GPIOAFSEL, kPf1);
    portF(GPIOPCTL, GPIOPCTL_PMC(1, GPIOPCTL_M1PWM));
    portF(GPIODEN, kPf1);
    const std::uint32_t rcc = board.bus.read(SYSCTL_BASE + RCC);
    board.bus.write(SYSCTL_BASE + RCC, (rcc & ~RCC_PWMDIV_MASK) | RCC_USEPWMDIV | 1u << RCC_PWMDIV_SHIFT);  // /4
    pwm(PWM_GEN(2) + PWMnCTL, PWMnCTL_ENABLE);
    board.clock.advanceByCycles(4 * 100 - board.clock.cycles() % 400);
    EXPECT_EQ(highFor(4000), 4 * 250u);
}

}  // namespace
}  // namespace sim
