// The SysTick timer model, driven by the clock alone.
#include <gtest/gtest.h>

#include "board/regs/systick.h"
#include "sim/peripherals/systick/systick.h"

namespace sim::test {
namespace {

class SysTickTest : public ::testing::Test {
protected:
    // The usual start-up order: reload value, clear the count, then enable. With the count at 0
    // the first clock loads the reload value, so a start at cycle c reaches 0 at c + reload + 1.
    // Clearing also drops a COUNT flag left from before.
    void start(std::uint32_t reload, std::uint32_t ctrl) {
        systick.write(STRELOAD, reload);
        systick.write(STCURRENT, 0);
        systick.write(STCTRL, ctrl);
    }

    Clock clock;
    ChipClocks clocks{clock};
    SysTick systick{clock, clocks};
    std::vector<Cycles> interrupts;
    // Declared last so that it is destroyed first, while the timer it listens to and the vector
    // its callback fills still exist.
    Subscription counting = systick.interrupt.subscribe([this] { interrupts.push_back(clock.cycles()); });
};

// CLK_SRC selects the system clock. Without it the counter runs from the precision oscillator
// divided by 4.
constexpr std::uint32_t kRunWithInterrupt = STCTRL_ENABLE | STCTRL_INTEN | STCTRL_CLK_SRC;

TEST_F(SysTickTest, InterruptEveryReloadPlusOneSystemClocks) {
    // A start away from cycle 0 shows that periods are counted from the moment of enabling.
    clock.advanceToCycle(100);
    start(3999, kRunWithInterrupt);
    clock.advanceToCycle(100 + 3 * 4000);
    EXPECT_EQ(interrupts, (std::vector<Cycles>{100 + 4000, 100 + 8000, 100 + 12000}));
}

TEST_F(SysTickTest, CountsDownFromReloadAfterACleared) {
    start(9, kRunWithInterrupt);
    // Cleared to 0; the first clock reloads 9, then it counts down to 0 at the tenth clock.
    const std::vector<std::uint32_t> expected{0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9};
    // The index is also the cycle: cycle 1 shows 9, cycle 10 shows 0 and cycle 11 shows 9 again, a
    // period of ten clocks for a reload of 9.
    for (std::uint32_t t = 0; t < expected.size(); ++t) {
        clock.advanceToCycle(t);
        EXPECT_EQ(systick.read(STCURRENT), expected[t]) << "at cycle " << t;
    }
}

TEST_F(SysTickTest, PrecisionOscillatorSourceCountsEveryFourthCycle) {
    // A reload of 99 makes a period of 100 counts of four cycles each, hence interrupts at 400 and
    // 800.
    start(99, STCTRL_ENABLE | STCTRL_INTEN);
    clock.advanceToCycle(2 * 100 * 4);  // PIOSC / 4, the system clock at PIOSC's 16 MHz
    EXPECT_EQ(interrupts, (std::vector<Cycles>{400, 800}));
}

TEST_F(SysTickTest, CountFlagSetAtZeroAndClearedByReading) {
    start(9, STCTRL_ENABLE | STCTRL_CLK_SRC);
    // The count is 1 here, one clock before it reaches 0 and sets the flag.
    clock.advanceToCycle(9);
    EXPECT_EQ(systick.read(STCTRL) & STCTRL_COUNT, 0u);
    clock.advanceToCycle(10);
    EXPECT_EQ(systick.peek(STCTRL), STCTRL_ENABLE | STCTRL_CLK_SRC | STCTRL_COUNT) << "a peek clears nothing";
    EXPECT_EQ(systick.read(STCTRL), STCTRL_ENABLE | STCTRL_CLK_SRC | STCTRL_COUNT);
    EXPECT_EQ(systick.read(STCTRL) & STCTRL_COUNT, 0u) << "cleared by the first read";
    EXPECT_TRUE(interrupts.empty()) << "no interrupt without INTEN";
}

// A register is steady when reading it again would give the same value, so it loses that either by
// following the clock or by being changed by the read itself. STCTRL does so only while COUNT is
// set.
TEST_F(SysTickTest, ReadsAreSteadyUntilTheCounterRunsOrCountIsSet) {
    EXPECT_TRUE(systick.readIsSteady(STCURRENT)) << "a stopped counter holds its value";
    start(9, STCTRL_ENABLE | STCTRL_CLK_SRC);
    EXPECT_FALSE(systick.readIsSteady(STCURRENT)) << "a running counter follows the clock";
    EXPECT_TRUE(systick.readIsSteady(STRELOAD));
    EXPECT_TRUE(systick.readIsSteady(STCTRL));
    clock.advanceToCycle(10);
    EXPECT_FALSE(systick.readIsSteady(STCTRL)) << "a read clears COUNT";
    systick.read(STCTRL);
    EXPECT_TRUE(systick.readIsSteady(STCTRL));
}

TEST_F(SysTickTest, WritingCurrentClearsItAndCount) {
    start(99, kRunWithInterrupt);
    clock.advanceToCycle(150);  // wrapped at 100, now 50 clocks into the next period
    EXPECT_EQ(systick.read(STCURRENT), 50u);
    systick.write(STCURRENT, 12345);  // any value clears
    EXPECT_EQ(systick.read(STCURRENT), 0u);
    EXPECT_EQ(systick.read(STCTRL) & STCTRL_COUNT, 0u);
    // The clear at 150 starts a full new period, so the next interrupts are at 250 and 350, and
    // the one after would be at 450.
    clock.advanceToCycle(400);
    EXPECT_EQ(interrupts, (std::vector<Cycles>{100, 250, 350}));
}

TEST_F(SysTickTest, DisabledCounterHoldsItsValue) {
    start(99, kRunWithInterrupt);
    clock.advanceToCycle(30);
    // Stops the counter at 70: it loaded 99 at cycle 1 and lost 29 by cycle 30.
    systick.write(STCTRL, 0);
    clock.advanceToCycle(1000);
    EXPECT_EQ(systick.read(STCURRENT), 70u);
    EXPECT_TRUE(interrupts.empty());
    // Enabling resumes from the held count without a reload, so the interrupt comes 70 clocks
    // later and not 100.
    systick.write(STCTRL, kRunWithInterrupt);
    clock.advanceToCycle(1070);
    EXPECT_EQ(interrupts, (std::vector<Cycles>{1070}));
}

// Enabled first, with RELOAD and the count both 0: the counter holds 0 until a reload value is
// written, then reloads at its next clock, STCURRENT cleared after the reload or not.
TEST(SysTickStart, EnabledBeforeItsReloadHoldsZeroThenCountsFullPeriods) {
    for (const bool clearCurrent : {true, false}) {
        SCOPED_TRACE(clearCurrent ? "STCURRENT written after STRELOAD" : "STRELOAD alone");
        Clock clock;
        ChipClocks clocks{clock};
        SysTick systick{clock, clocks};
        std::vector<Cycles> interrupts;
        const Subscription counting = systick.interrupt.subscribe([&] { interrupts.push_back(clock.cycles()); });
        clock.advanceToCycle(100);
        systick.write(STCTRL, kRunWithInterrupt);
        // A hundred clocks at 0 with the interrupt enabled must raise none: the list checked at
        // the end starts only after the reload is written.
        clock.advanceToCycle(200);
        EXPECT_EQ(systick.read(STCURRENT), 0u);
        // Written at cycle 200, loaded at 201 and counted down to 0 at 4201, so even the first
        // period has its full 4001 clocks.
        systick.write(STRELOAD, 4000);
        if (clearCurrent) systick.write(STCURRENT, 1000);
        EXPECT_EQ(systick.read(STCURRENT), 0u);
        clock.advanceToCycle(201);
        EXPECT_EQ(systick.read(STCURRENT), 4000u);
        clock.advanceToCycle(200 + 2 * 4001);
        EXPECT_EQ(interrupts, (std::vector<Cycles>{200 + 4001, 200 + 2 * 4001}));
    }
}

TEST_F(SysTickTest, ReloadIsMaskedTo24BitsAndZeroStopsAtTheNextWrap) {
    systick.write(STRELOAD, 0xFFFFFFFF);
    EXPECT_EQ(systick.read(STRELOAD), STRELOAD_MASK);
    start(4, kRunWithInterrupt);
    clock.advanceToCycle(3);
    // The count is 2 at this point and is not touched by the write, so it still reaches 0 and
    // interrupts at cycle 5. The next clock then loads 0, and the counter stays there without
    // further interrupts.
    systick.write(STRELOAD, 0);
    clock.advanceToCycle(100);
    EXPECT_EQ(interrupts, (std::vector<Cycles>{5})) << "counts out the current period, then stays at 0";
    EXPECT_EQ(systick.read(STCURRENT), 0u);
}

}  // namespace
}  // namespace sim::test
