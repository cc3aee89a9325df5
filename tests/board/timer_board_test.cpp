// The timers and watchdogs on the board: a PWM output on its CCP pin captured through the PB6-PD0
// link by another timer, capture only while the pin is given to the timer, the daisy chain and
// the synchronisation across modules, both watchdogs on one NVIC input, and a watchdog's reset
// and its cause.
#include <gtest/gtest.h>

#include <vector>

#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/regs/timer.h"
#include "board/regs/watchdog.h"
#include "sim/board/board.h"
#include "sim/peripherals/timer/timer.h"

namespace sim {
namespace {

class TimerBoardTest : public ::testing::Test {
protected:
    void w(std::uint32_t address, std::uint32_t value) { board.bus.write(address, value); }
    std::uint32_t r(std::uint32_t address) { return board.bus.read(address); }
    void clockOn(std::uint32_t rcgc, std::uint32_t bits) {
        w(SYSCTL_BASE + rcgc, r(SYSCTL_BASE + rcgc) | bits);
        board.clock.advanceByCycles(SysCtl::kSettleCycles);
    }
    // A pin given to its timer's CCP function.
    void toTimer(std::uint32_t port, unsigned pin) {
        w(port + GPIOAFSEL, r(port + GPIOAFSEL) | GPIO_PIN(pin));
        w(port + GPIOPCTL, (r(port + GPIOPCTL) & ~GPIOPCTL_PMC(pin, GPIOPCTL_PMC_M)) | GPIOPCTL_PMC(pin, GPIOPCTL_CCP));
        w(port + GPIODEN, r(port + GPIODEN) | GPIO_PIN(pin));
    }
    // Timer 0A as a PWM output on PB6, and Wide Timer 2A taking the time of its rising edges on PD0.
    void pwmIntoCapture(std::uint32_t load, std::uint32_t match) {
        clockOn(RCGCGPIO, GPIO_PORT_BIT(1) | GPIO_PORT_BIT(3));
        clockOn(RCGCTIMER, 1u << 0);
        clockOn(RCGCWTIMER, 1u << 2);
        toTimer(GPIO_PORTB_BASE, 6);
        w(TIMER0_BASE + GPTMCFG, GPTMCFG_SPLIT);
        w(TIMER0_BASE + GPTMTAMR, TnMR_PERIODIC | TnAMS);
        w(TIMER0_BASE + GPTMTAILR, load);
        w(TIMER0_BASE + GPTMTAMATCHR, match);
        w(WTIMER2_BASE + GPTMCFG, GPTMCFG_SPLIT);
        w(WTIMER2_BASE + GPTMTAMR, TnMR_CAPTURE | TnCMR | TnCDIR);
        w(WTIMER2_BASE + GPTMIMR, GPTMINT_CAE);
        w(WTIMER2_BASE + GPTMCTL, GPTMCTL_TAEN);
        w(TIMER0_BASE + GPTMCTL, GPTMCTL_TAEN);
    }
    // The captures at each rising edge on PD0 from now to `until`.
    std::vector<std::uint32_t> captures(Cycles until) {
        std::vector<std::uint32_t> seen;
        w(WTIMER2_BASE + GPTMICR, GPTMINT_CAE);  // a capture before now (the pin given to the timer is one)
        const Subscription line =
            board.chip.block<Timer>("Wide Timer 2").interruptLines()[0]->subscribe([&](bool high) {
                if (!high) return;
                seen.push_back(board.chip.block<Timer>("Wide Timer 2").read(GPTMTAR));
                board.chip.block<Timer>("Wide Timer 2").write(GPTMICR, GPTMINT_CAE);
            });
        board.clock.advanceToCycle(until);
        return seen;
    }

    Board board;
};

TEST_F(TimerBoardTest, APwmOutputOnItsPinIsCapturedThroughTheLink) {
    pwmIntoCapture(3999, 1000);
    // Capture only once PD0 is given to Wide Timer 2: its edges do not count before.
    EXPECT_TRUE(captures(board.clock.cycles() + 10'000).empty());
    toTimer(GPIO_PORTD_BASE, 0);
    const std::vector<std::uint32_t> seen = captures(board.clock.cycles() + 20'000);
    ASSERT_GE(seen.size(), 4u);
    for (std::size_t n = 1; n < seen.size(); ++n) EXPECT_EQ(seen[n] - seen[n - 1], 4000u) << "edge " << n;
    EXPECT_EQ(board.net({'B', 6}).level(), board.net({'D', 0}).level());
}

TEST_F(TimerBoardTest, ThePwmOutputLeavesThePinWhenItsFunctionChanges) {
    pwmIntoCapture(99, 99);  // a match at the load: the output stays low
    EXPECT_EQ(board.net({'B', 6}).level(), Level::Low);
    w(GPIO_PORTB_BASE + GPIOPCTL, 0);  // PB6 as another function: the timer no longer drives it
    EXPECT_EQ(board.net({'B', 6}).level(), Level::High) << "the I2C lines' pull-up on the linked net";
}

TEST_F(TimerBoardTest, TheDaisyChainRunsAcrossModules) {
    clockOn(RCGCTIMER, 0x3);
    // Timer 0B, one-shot, then Timer 1A waiting for it.
    w(TIMER0_BASE + GPTMCFG, GPTMCFG_SPLIT);
    w(TIMER0_BASE + GPTMTBMR, TnMR_ONE_SHOT);
    w(TIMER0_BASE + GPTMTBILR, 500);
    w(TIMER1_BASE + GPTMCFG, GPTMCFG_CONCATENATED);
    w(TIMER1_BASE + GPTMTAMR, TnMR_ONE_SHOT | TnWOT);
    w(TIMER1_BASE + GPTMTAILR, 300);
    w(TIMER1_BASE + GPTMCTL, GPTMCTL_TAEN);
    const Cycles start = board.clock.cycles();
    w(TIMER0_BASE + GPTMCTL, GPTMCTL_TBEN);
    board.clock.advanceToCycle(start + 799);
    EXPECT_TRUE(r(TIMER0_BASE + GPTMRIS) & GPTMINT_TBTO);
    EXPECT_FALSE(r(TIMER1_BASE + GPTMRIS) & GPTMINT_TATO);
    board.clock.advanceToCycle(start + 800);
    EXPECT_TRUE(r(TIMER1_BASE + GPTMRIS) & GPTMINT_TATO);
}

TEST_F(TimerBoardTest, Timer0SynchronisesTheOtherModules) {
    clockOn(RCGCTIMER, 0x1 | 0x4);
    w(TIMER2_BASE + GPTMCFG, GPTMCFG_SPLIT);
    w(TIMER2_BASE + GPTMTAMR, TnMR_PERIODIC);
    w(TIMER2_BASE + GPTMTAILR, 999);
    w(TIMER2_BASE + GPTMCTL, GPTMCTL_TAEN);
    board.clock.advanceByCycles(400);
    EXPECT_EQ(r(TIMER2_BASE + GPTMTAR), 999u - 400);
    w(TIMER0_BASE + GPTMSYNC, GPTMSYNC_TA << (GPTMSYNC_SYNCT_SHIFT + 2 * 2));
    EXPECT_TRUE(r(TIMER2_BASE + GPTMRIS) & GPTMINT_TATO);
    board.clock.advanceByCycles(1);
    EXPECT_EQ(r(TIMER2_BASE + GPTMTAR), 999u);
}

TEST_F(TimerBoardTest, BothWatchdogsShareOneInterruptInput) {
    clockOn(RCGCWD, 0x3);
    const SystemControlSpace& nvic = board.scs;
    for (const std::uint32_t base : {WATCHDOG0_BASE, WATCHDOG1_BASE}) {
        w(base + WDTLOAD, 100);
        board.clock.advanceByCycles(10);  // Watchdog 1 takes its writes some oscillator clocks later
        w(base + WDTCTL, WDTCTL_INTEN);
        board.clock.advanceByCycles(10);
    }
    board.clock.advanceByCycles(200);
    EXPECT_TRUE(nvic.interruptLine(WATCHDOG_IRQ));
    w(WATCHDOG0_BASE + WDTICR, 0);
    EXPECT_TRUE(nvic.interruptLine(WATCHDOG_IRQ)) << "Watchdog 1 still raises it";
    w(WATCHDOG1_BASE + WDTICR, 0);
    board.clock.advanceByCycles(10);
    EXPECT_FALSE(nvic.interruptLine(WATCHDOG_IRQ));
}

TEST_F(TimerBoardTest, AWatchdogResetIsAskedForWithItsCauseAndJoinsTheOthersInResc) {
    clockOn(RCGCWD, 0x1);
    unsigned requests = 0;
    const Subscription asked = board.scs.resetRequested.subscribe([&] { ++requests; });
    w(WATCHDOG0_BASE + WDTLOAD, 100);
    w(WATCHDOG0_BASE + WDTCTL, WDTCTL_INTEN | WDTCTL_RESEN);
    board.clock.advanceByCycles(202);
    EXPECT_EQ(requests, 1u);
    const ResetCause cause = board.chip.takeRequestedResetCause();
    EXPECT_EQ(cause, ResetCause::Watchdog0);
    EXPECT_EQ(board.chip.takeRequestedResetCause(), ResetCause::Software) << "taken once";
    board.resetChip(cause);
    EXPECT_EQ(board.sysctl.read(RESC), RESC_POR | RESC_WDT0);
    EXPECT_EQ(board.bus.read(SYSCTL_BASE + RCGCWD), 0u) << "the rest of the chip is reset";
}

}  // namespace
}  // namespace sim
