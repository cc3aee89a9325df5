// Exception priorities on the emulator core: the nvic_priorities image records the order its
// handlers run in; interrupt lines driven by a peripheral model.
#include <vector>

#include "board/regs/scb.h"
#include "tests/core/emulated_board.h"

namespace sim::test {
namespace {

// Runs the nvic_priorities image and judges the trace its handlers leave in memory. The array
// mixes handler entries, exits and end-of-step marks; Recorded copies it out after one run, and
// step() cuts it into the parts that are compared with the expected orders. A second test uses the
// whole trace with the saved stack pointers to check counting and stacking. The last one needs no
// trace: it drives an interrupt line itself while the image runs on.
constexpr std::uint32_t kExit = 0x100;
constexpr std::uint32_t kIrq0 = EXC_IRQ0, kIrq1 = EXC_IRQ0 + 1, kIrq2 = EXC_IRQ0 + 2;

struct Recorded {
    std::vector<std::uint32_t> order;
    EmulatedBoard run{"nvic_priorities"};

    Recorded() {
        run.emu.runFor(milliseconds(1));
        const std::uint32_t count = run.word("orderCount");
        // The firmware's array is copied once, so the checks read a fixed trace, while words such
        // as entrySp are still read from the board.
        for (std::uint32_t i = 0; i < count; ++i) order.push_back(run.emu.readWord(run.address("order") + 4 * i));
    }
    // The records of one step: after the end of the step before, up to its own end.
    std::vector<std::uint32_t> step(unsigned n) const {
        std::vector<std::uint32_t> part;
        // Step 1 has no end mark before it, so its records begin with the trace.
        bool inside = n == 1;
        for (std::uint32_t v : order) {
            // The end mark is tested before the push and the start mark after it, so neither gets
            // into the part: step 2 is what lies between 0xF01 and 0xF02.
            if (v == (0xF00 | n)) return part;
            if (inside) part.push_back(v);
            if (v == (0xF00 | (n - 1))) inside = true;
        }
        // A non-fatal failure: the partial trace still goes to the caller's comparison, which
        // prints it.
        ADD_FAILURE() << "step " << n << " did not end";
        return part;
    }
    std::uint32_t entrySp(unsigned exception) const { return run.emu.readWord(run.address("entrySp") + 4 * exception); }
};

TEST(Priorities, HandlersRunInTheOrderThePrioritiesGive) {
    const Recorded r;
    ASSERT_FALSE(r.run.emu.inFaultHandler());
    ASSERT_EQ(r.run.word("lineReady"), 1u) << "main got through every step";
    struct Step {
        const char* what;
        std::vector<std::uint32_t> order;
    };
    // The position counts: entry i is compared with step i + 1 of the image. 0xA03 and 0xA04 are
    // records from outside the handlers' entries and exits; in step 3, 0xA03 before IRQ 0 shows
    // that IRQ 0 was held until then.
    const Step steps[] = {
        {"priority first, then the lower exception number",
         {EXC_PENDSV, kExit | EXC_PENDSV, kIrq1, kExit | kIrq1, kIrq2, kExit | kIrq2, EXC_SYSTICK, kExit | EXC_SYSTICK,
          kIrq0, kExit | kIrq0}},
        {"a higher priority preempts, an equal one waits",
         {kIrq0, kIrq1, kExit | kIrq1, kExit | kIrq0, kIrq2, kExit | kIrq2}},
        {"BASEPRI holds back only what it masks", {kIrq1, kExit | kIrq1, 0xA03, kIrq0, kExit | kIrq0}},
        {"PRIGROUP decides which bits preempt",
         {kIrq0, kExit | kIrq0, kIrq1, kExit | kIrq1, 0xA04, kIrq0, kIrq1, kExit | kIrq1, kExit | kIrq0}},
        {"SVC inside a lower-priority handler", {kIrq0, EXC_SVCALL, kExit | EXC_SVCALL, kExit | kIrq0}},
    };
    for (unsigned i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].what);
        EXPECT_EQ(r.step(i + 1), steps[i].order);
    }
    EXPECT_EQ(r.run.word("basepriAfterMax"), 0x40u) << "BASEPRI_MAX 0x60 does not lower the priority";
    EXPECT_EQ(r.run.emu.readWord(r.run.address("basepriAfterMax") + 4), 0x20u);
}

TEST(Priorities, EveryEntryIsCountedAndATailChainedHandlerSharesTheFrame) {
    const Recorded r;
    std::uint64_t entries = 0;
    // Entries are bare exception numbers, below kExit; exits and the other marks lie above it and
    // add 0.
    for (std::uint32_t v : r.order) entries += v < kExit;
    EXPECT_EQ(r.run.emu.exceptionsTaken(), entries);
    // In step 2 IRQ 1 nests on IRQ 0's stack, while IRQ 2 follows IRQ 0 on the very frame IRQ 0 had.
    EXPECT_EQ(r.entrySp(kIrq2), r.entrySp(kIrq0));
    // The stack grows down, so a nested frame has the lower address.
    EXPECT_LT(r.entrySp(kIrq1), r.entrySp(kIrq0));
    EXPECT_EQ(r.run.emu.activeException(), 0u);
    EXPECT_EQ(r.run.board->bus.read(NVIC_ACTIVE0), 0u);
}

// A level-sensitive line: taken again and again while it is high, pending again at each return.
TEST(InterruptLine, HighLineKeepsItsHandlerRunningUntilItGoesLow) {
    EmulatedBoard run("nvic_priorities");
    ASSERT_TRUE(run.emu.runToAddress(run.address("main"), milliseconds(1)));
    run.emu.runFor(milliseconds(1));
    ASSERT_EQ(run.word("lineReady"), 1u);
    EXPECT_EQ(run.word("lineEntries"), 0u);
    run.board->scs.setInterruptLine(3, true);
    run.emu.runFor(microseconds(50));
    const std::uint32_t whileHigh = run.word("lineEntries");
    EXPECT_GT(whileHigh, 10u);
    // The run can end inside the handler (active) or between its return and the next entry
    // (pending), so one of the two bits is enough.
    EXPECT_EQ((run.board->bus.read(NVIC_PEND0) | run.board->bus.read(NVIC_ACTIVE0)) & (1u << 3), 1u << 3)
        << "pending or active while high";
    run.board->scs.setInterruptLine(3, false);
    run.emu.runFor(microseconds(50));
    const std::uint32_t afterLow = run.word("lineEntries");
    // An entry already under way or pending when the line falls may still be counted, hence the
    // margin of two.
    EXPECT_LE(afterLow, whileHigh + 2);
    run.emu.runFor(microseconds(50));
    EXPECT_EQ(run.word("lineEntries"), afterLow) << "no entry once the line is low";
    EXPECT_EQ(run.emu.activeException(), 0u);
}

}  // namespace
}  // namespace sim::test
