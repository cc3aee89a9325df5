// Code timed with the DWT's cycle counter, as firmware commonly does it, measures the processor
// cycles the simulator ran between its two reads of CYCCNT.
#include "tests/core/emulated_board.h"

namespace sim::test {
namespace {

TEST(CycleCount, TheIdiomMeasuresTheCyclesBetweenItsReads) {
    EmulatedBoard run("cycle_count");
    run.runToMain();
    const Time timeout = milliseconds(1);
    // Both reads are made by the same code, the same cycles after their function's entry.
    ASSERT_TRUE(run.emu.runToAddress(run.address("cycleCountAtStart"), timeout));
    const Cycles start = run.board->clock.cycles();
    ASSERT_TRUE(run.emu.runToAddress(run.address("cycleCountAtEnd"), timeout));
    const Cycles end = run.board->clock.cycles();
    ASSERT_TRUE(run.emu.runToAddress(run.address("cycleCountAtStart"), timeout)) << "the next round";
    EXPECT_FALSE(run.emu.inFaultHandler()) << "no DWT access faults";
    EXPECT_EQ(run.word("rounds"), 1u);
    EXPECT_EQ(run.word("measured"), end - start) << "CYCCNT counts the processor's cycles";
    EXPECT_GE(run.word("measured"), 3 * 1000u) << "at least three cycles a pass of the delay";
    EXPECT_EQ(run.word("ctrlAtReset"), 0x40000000u) << "NUMCOMP = 4, nothing enabled";
    EXPECT_EQ(run.word("comparatorReadBack"), 0x20000100u);
}

}  // namespace
}  // namespace sim::test
