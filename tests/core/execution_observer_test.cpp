// An observer on the core sees every instruction and cycle and changes nothing: its events' costs
// add up to the run's instructions and simulated time, a run observed ends as one that is not,
// and exceptions show as their entries and returns.
#include "sim/core/execution_observer.h"

#include <gtest/gtest.h>

#include "tests/coverage/observed_runs.h"

namespace sim::test {
namespace {

using Kind = ExecutionEvent::Kind;
constexpr Cycles kLongestInstruction = 64;  // an exception return with an FP frame, say

struct Totals : ExecutionObserver {
    std::uint64_t instructions = 0, cycles = 0, slept = 0;
    std::vector<ExecutionEvent> exceptions;  // Entry, TailChain and Return events
    void observe(std::span<const ExecutionEvent> events) override {
        for (const ExecutionEvent& e : events) {
            const bool passes = e.kind == Kind::Loop || e.kind == Kind::Repeat;
            instructions += passes ? e.times * e.instructions : e.instructions;
            if (e.kind == Kind::Sleep)
                slept += e.cycles;
            else
                cycles += passes ? e.times * e.cycles : e.cycles;
            if (e.kind == Kind::Entry || e.kind == Kind::TailChain || e.kind == Kind::Return) exceptions.push_back(e);
        }
    }
};

class Observed : public ::testing::TestWithParam<ObservedCase> {};

TEST_P(Observed, EventsTellEveryInstructionAndCycleAndChangeNothing) {
    const ObservedCase& c = GetParam();
    EmulatedBoard plain(c.image), observed(c.image);
    Totals totals;
    observed.emu.setObserver(&totals);
    c.drive(plain);
    c.drive(observed);
    observed.emu.flushObserver();
    EXPECT_EQ(observed.emu.instructions(), plain.emu.instructions());
    EXPECT_EQ(observed.emu.cycles(), plain.emu.cycles());
    EXPECT_EQ(observed.emu.coreRegisters(), plain.emu.coreRegisters());
    EXPECT_EQ(observed.emu.now(), plain.emu.now());
    EXPECT_EQ(totals.instructions, observed.emu.instructions());
    EXPECT_EQ(totals.cycles, observed.emu.cycles());
    // The clock stops at the run's end, which its last instruction may run past by its cycles.
    const Cycles clockCycles = observed.board->clock.cycles();
    EXPECT_GE(totals.cycles + totals.slept, clockCycles);
    EXPECT_LE(totals.cycles + totals.slept, clockCycles + kLongestInstruction);
    EXPECT_EQ(totals.exceptions.empty(), observed.emu.exceptionsTaken() == 0);
}

INSTANTIATE_TEST_SUITE_P(Images, Observed, ::testing::ValuesIn(observedCases()), [](const auto& info) {
    return std::string(info.param.image) + "_" + std::to_string(info.index);
});

TEST(ObservedExceptions, SysTickEntriesAndReturnsPairUp) {
    EmulatedBoard run("systick_switch");
    Totals totals;
    run.emu.setObserver(&totals);
    run.emu.runUntil(milliseconds(5));
    run.emu.flushObserver();
    ASSERT_FALSE(totals.exceptions.empty());
    unsigned depth = 0, entries = 0;
    for (const ExecutionEvent& e : totals.exceptions) {
        if (e.kind == Kind::Entry) {
            EXPECT_EQ(e.exception, 15u);  // SysTick
            EXPECT_GT(e.cycles, 0u);      // the entry's own cycles
            ++depth;
            ++entries;
        } else if (e.kind == Kind::Return) {
            ASSERT_GT(depth, 0u);
            --depth;
        }
    }
    EXPECT_LE(depth, 1u);  // at most the handler running as the run ended
    EXPECT_EQ(entries, run.emu.exceptionsTaken());
}

}  // namespace
}  // namespace sim::test
