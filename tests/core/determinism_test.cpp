// Simulated time comes from executed instructions only: the same image with the same inputs
// reaches the same state at the same simulated time, run after run.
#include "board/busy_wait.h"
#include "sim/time/cycle_model.h"
#include "tests/core/emulated_board.h"

namespace sim::test {
namespace {

struct SampleRun {
    std::uint64_t instructions;
    Emulator::CoreRegisters registers;
    std::vector<RgbLed::Change> ledHistory;
    std::uint64_t exceptions;
};

// sample, SW1 pressed and released at fixed times, SW2 once, run to 3 s.
SampleRun runSample() {
    EmulatedBoard run("sample");
    run.emu.runUntil(milliseconds(200));
    run.board->device<PushSwitch>("SW1").press();
    run.emu.runUntil(milliseconds(350));
    run.board->device<PushSwitch>("SW1").release();
    run.emu.runUntil(milliseconds(1500));
    run.board->device<PushSwitch>("SW2").press();
    run.emu.runUntil(milliseconds(1700));
    run.board->device<PushSwitch>("SW2").release();
    run.emu.runUntil(milliseconds(3000));
    EXPECT_EQ(run.emu.now(), milliseconds(3000));
    return {run.emu.instructions(), run.emu.coreRegisters(), run.board->device<RgbLed>("RGB LED").history(),
            run.emu.exceptionsTaken()};
}

SampleRun runThreads() {
    EmulatedBoard run("systick_switch");
    run.emu.runUntil(milliseconds(40));
    return {run.emu.instructions(), run.emu.coreRegisters(), run.board->device<RgbLed>("RGB LED").history(),
            run.emu.exceptionsTaken()};
}

void expectSame(const SampleRun& a, const SampleRun& b) {
    EXPECT_EQ(a.instructions, b.instructions);
    EXPECT_EQ(a.registers, b.registers);
    EXPECT_EQ(a.exceptions, b.exceptions);
    ASSERT_EQ(a.ledHistory.size(), b.ledHistory.size());
    for (std::size_t i = 0; i < a.ledHistory.size(); ++i) {
        EXPECT_EQ(a.ledHistory[i].at, b.ledHistory[i].at) << "change " << i;
        EXPECT_EQ(a.ledHistory[i].colour, b.ledHistory[i].colour) << "change " << i;
    }
}

TEST(Determinism, SampleWithSwitchPressesRepeatsExactly) {
    const SampleRun first = runSample();
    const SampleRun second = runSample();
    EXPECT_GT(first.ledHistory.size(), 3u) << "the LED blinked";
    expectSame(first, second);
}

TEST(Determinism, ExceptionsRepeatExactly) {
    const SampleRun first = runThreads();
    EXPECT_GT(first.exceptions, 100u);
    expectSame(first, runThreads());
}

// Where runs stop (inside IT blocks, exception handlers, anywhere) changes nothing.
TEST(Determinism, ManyShortRunsReachTheSameStateAsOneLongRun) {
    EmulatedBoard whole("systick_msp"), steps("systick_msp");
    const Time end = milliseconds(3);
    whole.emu.runUntil(end);
    while (steps.emu.now() < end) steps.emu.runUntil(std::min(end, steps.emu.now() + kResetCycle * 37));
    EXPECT_EQ(steps.emu.instructions(), whole.emu.instructions());
    EXPECT_EQ(steps.emu.coreRegisters(), whole.emu.coreRegisters());
    EXPECT_EQ(steps.word("ticks"), whole.word("ticks"));
    EXPECT_EQ(steps.word("loops"), whole.word("loops"));
    EXPECT_FALSE(steps.emu.inFaultHandler());
}

TEST(Determinism, TimeIsTheCyclesOfTheInstructionsExecuted) {
    EmulatedBoard run("sample");
    run.emu.runUntil(milliseconds(100));
    // The clock started with the core and stops at the target, inside the instruction that
    // reaches it; the core's cycles count that instruction whole.
    EXPECT_EQ(run.emu.now(), milliseconds(100));
    const Cycles target = milliseconds(100) / kResetCycle;
    EXPECT_EQ(run.board->clock.cycles(), target);
    EXPECT_GE(run.emu.cycles(), target);
    EXPECT_LT(run.emu.cycles(), target + cycles::kLongestInstruction);
    // Every instruction takes at least one cycle, and sample's take more than one on average.
    EXPECT_LT(run.emu.instructions(), run.emu.cycles());
}

TEST(Determinism, BusyWaitMillisecondTakesItsNominalCycles) {
    // One call of sample's busyWaitMillisecond, from its first instruction to its return: the
    // first comes in the wait after SW1 is seen down.
    EmulatedBoard run("sample");
    run.emu.runUntil(milliseconds(10));
    run.board->device<PushSwitch>("SW1").press();
    ASSERT_TRUE(run.emu.runToAddress(run.address("busyWaitMillisecond"), milliseconds(10)));
    const std::uint32_t returnAddress = run.emu.reg(Emulator::Reg::LR);
    const Cycles start = run.board->clock.cycles();
    const std::uint64_t before = run.emu.instructions();
    ASSERT_TRUE(run.emu.runToAddress(returnAddress, milliseconds(2)));
    // 3 instructions an iteration (ADDS 1, CMP 1, BNE taken 2: 4 cycles; the last BNE not taken:
    // 3), and a few to set the counter up and return.
    constexpr std::uint64_t kLoopInstructions = 3 * kBusyWaitIterations;
    constexpr std::uint64_t kAroundTheLoop = 4;
    constexpr Cycles kLoopCycles = 4 * kBusyWaitIterations - 1;
    EXPECT_GE(run.emu.instructions() - before, kLoopInstructions);
    EXPECT_LE(run.emu.instructions() - before, kLoopInstructions + kAroundTheLoop);
    EXPECT_GE(run.board->clock.cycles() - start, kLoopCycles);
    EXPECT_LE(run.board->clock.cycles() - start, kLoopCycles + kAroundTheLoop * cycles::kBranchTaken);
}

}  // namespace
}  // namespace sim::test
