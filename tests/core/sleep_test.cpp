// WFI and WFE sleep until something wakes the core, and sleeping costs no instructions: the
// sleep_systick image sleeps between SysTick exceptions every millisecond.
#include "tests/core/emulated_board.h"

namespace sim::test {
namespace {

constexpr Cycles kSysTickPeriod = 16'000;  // RELOAD 15999 on the system clock
constexpr unsigned kWfiWakes = 10;

TEST(Sleep, WfiReturnsRightAfterEachSysTickHandler) {
    EmulatedBoard run("sleep_systick");
    // One period more than the wakes counted: the tenth wake follows the wrap at 10 ms, so the end
    // at 11 ms leaves time to store it.
    run.emu.runUntil(milliseconds(kWfiWakes + 1));
    ASSERT_FALSE(run.emu.inFaultHandler());
    ASSERT_EQ(run.word("wfiWakes"), kWfiWakes);
    // Woken at the wrap: the handler and the way back to main take the same few cycles each time.
    const std::uint32_t first = run.word("wakeCurrent");
    // SysTick counts down from 15999, so the stored value is 15999 less the cycles since the wrap.
    // The two bounds admit 15901 to 15998, which is a wake between 1 and 98 cycles after the wrap.
    EXPECT_LT(first, kSysTickPeriod - 1);
    EXPECT_GT(first, kSysTickPeriod - 100) << "the core woke as the counter wrapped, not later";
    for (unsigned k = 1; k < kWfiWakes; ++k)
        EXPECT_EQ(run.emu.readWord(run.address("wakeCurrent") + 4 * k), first) << "wake " << k;
}

TEST(Sleep, WfiWithPrimaskSetWakesOnThePendingSysTickWithoutTakingIt) {
    EmulatedBoard run("sleep_systick");
    run.emu.runUntil(milliseconds(30));
    ASSERT_FALSE(run.emu.inFaultHandler());
    EXPECT_EQ(run.word("maskedTicksAfterWfi"), 0u);
    EXPECT_EQ(run.word("maskedPending"), 1u);
    EXPECT_EQ(run.word("maskedTicksAfterCpsie"), 1u) << "taken right after CPSIE I";
}

TEST(Sleep, WfeWakesOnEventsAndWithSevOnPendOnAPendingException) {
    EmulatedBoard run("sleep_systick");
    run.emu.runUntil(milliseconds(30));
    ASSERT_FALSE(run.emu.inFaultHandler());
    EXPECT_EQ(run.word("wfeTicksThroughEvents"), 0u) << "the handler's event and SEV's each let one WFE through";
    EXPECT_EQ(run.word("wfeTicksAsleep"), 1u) << "the next WFE slept until SysTick";
    EXPECT_EQ(run.word("sevOnPendTicks"), 0u);
    EXPECT_EQ(run.word("sevOnPendPending"), 1u) << "woken by SysTick pending, PRIMASK set";
    EXPECT_EQ(run.word("hintsDone"), 1u) << "YIELD, NOP and SEV ran as hints";
    EXPECT_TRUE(run.emu.faults().empty());
}

TEST(Sleep, EveryIdleMillisecondCostsTheSameFewInstructions) {
    EmulatedBoard run("sleep_systick");
    run.emu.runUntil(milliseconds(100));
    const std::uint32_t wakes = run.word("idleWakes");
    const std::uint64_t before = run.emu.instructions();
    run.emu.runUntil(milliseconds(200));
    EXPECT_EQ(run.emu.now(), milliseconds(200));
    EXPECT_EQ(run.word("idleWakes") - wakes, 100u) << "one wake-up a millisecond";
    // The division drops a remainder, and the next check finds it. With 2530 instructions perTick
    // would be 25, and 100 * 25 = 2500 would not match.
    const std::uint64_t perTick = (run.emu.instructions() - before) / 100;
    EXPECT_EQ(run.emu.instructions() - before, 100 * perTick) << "each millisecond the same";
    EXPECT_LT(perTick, 40u) << "the handler and one pass of the loop, nothing while asleep";
    EXPECT_EQ(run.emu.exceptionsTaken(), run.word("ticks"));
}

TEST(Sleep, ResetWhileAsleepStartsTheImageAgain) {
    EmulatedBoard run("sleep_systick");
    run.emu.runUntil(microseconds(500));  // in the first WFI, before the first SysTick
    ASSERT_EQ(run.word("wfiWakes"), 0u);
    ASSERT_EQ(run.emu.exceptionsTaken(), 0u);
    run.emu.reset();  // SysTick off again: a core still asleep would never wake
    // Even counted from the reset at 0.5 ms, this leaves more than ten periods of 1 ms for the ten
    // wakes.
    run.emu.runUntil(milliseconds(12));
    EXPECT_EQ(run.word("wfiWakes"), kWfiWakes) << "the image ran from its reset vector again";
}

TEST(Sleep, ShortRunsSleepAndWakeAsOneLongRun) {
    EmulatedBoard whole("sleep_systick"), steps("sleep_systick");
    // Both boards must stop at exactly this time to be comparable, hence the min on the last step.
    // 997 is prime and does not divide the 16,000 cycles of a period, so the stops move through
    // the period and fall both in sleep and near the wake-ups.
    const Time end = milliseconds(40);
    whole.emu.runUntil(end);
    while (steps.emu.now() < end) steps.emu.runUntil(std::min(end, steps.emu.now() + kResetCycle * 997));
    EXPECT_EQ(steps.emu.instructions(), whole.emu.instructions());
    EXPECT_EQ(steps.emu.coreRegisters(), whole.emu.coreRegisters());
    EXPECT_EQ(steps.word("ticks"), whole.word("ticks"));
    EXPECT_EQ(steps.word("idleWakes"), whole.word("idleWakes"));
}

}  // namespace
}  // namespace sim::test
