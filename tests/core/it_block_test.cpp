// IT blocks as the chip runs them: an instruction whose condition fails still counts as executed,
// and an exception inside a block (a fault of one of its instructions, an interrupt between
// them) stacks the IT state in the xPSR and goes on with the block on return.
#include "board/regs/scb.h"
#include "tests/core/emulated_board.h"

namespace sim::test {
namespace {

constexpr std::uint32_t kXpsrIt = 0x0600FC00;

// The xPSR IT bits for ITSTATE: ITSTATE[1:0] in bits 26:25, ITSTATE[7:2] in bits 15:10.
std::uint32_t xpsrItBits(std::uint32_t itstate) { return ((itstate & 3) << 25) | ((itstate >> 2) << 10); }

std::uint16_t halfAt(const EmulatedBoard& run, std::uint32_t address) {
    return static_cast<std::uint16_t>(run.emu.readWord(address & ~3u) >> (8 * (address & 2)));
}

TEST(ItBlocks, InstructionsWhoseConditionFailsCountAsExecuted) {
    struct Call {
        std::uint32_t r1, r2, r3;  // what the blocks leave
    };
    // r0 = 0: the first block's EQ instructions and none of the second; r0 = 1: the NE ones and
    // all of the second.
    const Call calls[] = {{1, 3, 0}, {12, 0x104, 12 + 2 * 0x104}};
    constexpr std::uint64_t kInstructions = 10;  // CMP, ITETE and 4, ITTT and 3
    // Each a cycle, whether its condition passes or not.
    constexpr std::uint64_t kCycles = kInstructions;
    EmulatedBoard run("it_blocks");
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(testing::Message() << "call " << i);
        ASSERT_TRUE(run.emu.runToAddress(run.address("itCount"), milliseconds(1)));
        const std::uint64_t before = run.emu.instructions();
        const std::uint64_t cyclesBefore = run.emu.cycles();
        ASSERT_TRUE(run.emu.runToAddress(run.address("itCountEnd"), milliseconds(1)));
        EXPECT_EQ(run.emu.instructions() - before, kInstructions);
        EXPECT_EQ(run.emu.cycles() - cyclesBefore, kCycles);
        EXPECT_EQ(run.emu.reg(Emulator::Reg::R1), calls[i].r1);
        EXPECT_EQ(run.emu.reg(Emulator::Reg::R2), calls[i].r2);
        EXPECT_EQ(run.emu.reg(Emulator::Reg::R3), calls[i].r3);
    }
}

// A run can stop before any instruction of a block, and goes on with the block's state.
TEST(ItBlocks, RunStopsAtEachInstructionOfABlock) {
    EmulatedBoard run("it_blocks");
    ASSERT_TRUE(run.emu.runToAddress(run.address("itCount"), milliseconds(1)));
    const std::uint32_t start = run.address("itCount");
    const std::uint64_t before = run.emu.instructions();
    // The first block's instructions after its IT at +2, each 16 bits, and the second's.
    const std::uint32_t offsets[] = {4, 6, 8, 10, 14, 16, 20};
    const std::uint64_t counts[] = {2, 3, 4, 5, 7, 8, 9};
    for (std::size_t i = 0; i < std::size(offsets); ++i) {
        ASSERT_TRUE(run.emu.runToAddress(start + offsets[i], milliseconds(1))) << "offset " << offsets[i];
        EXPECT_EQ(run.emu.instructions() - before, counts[i]) << "offset " << offsets[i];
    }
    ASSERT_TRUE(run.emu.runToAddress(run.address("itCountEnd"), milliseconds(1)));
    EXPECT_EQ(run.emu.reg(Emulator::Reg::R1), 1u);
    EXPECT_EQ(run.emu.reg(Emulator::Reg::R2), 3u);
    EXPECT_EQ(run.emu.reg(Emulator::Reg::R3), 0u);
}

// A debugger halts inside a block too: at a breakpoint on an instruction whose condition passes,
// and after each single step, whether the stepped instruction's condition passed or failed.
TEST(ItBlocks, BreakpointsAndStepsHaltInsideABlock) {
    EmulatedBoard run("it_blocks");
    const std::uint32_t start = run.address("itCount");
    ASSERT_TRUE(run.emu.runToAddress(start, milliseconds(1)));
    const std::uint64_t before = run.emu.instructions();
    run.emu.setBreakpoint(start + 8, true);  // MOVEQ r2, #3: runs in the first call
    ASSERT_EQ(run.emu.runUntil(milliseconds(1)), Emulator::StopReason::Debug);
    EXPECT_EQ(run.emu.debugStop()->kind, Emulator::DebugStop::Kind::Breakpoint);
    EXPECT_EQ(run.emu.pc(), start + 8);
    EXPECT_EQ(run.emu.instructions() - before, 4u);
    run.emu.setBreakpoint(start + 8, false);
    // MOVEQ (runs), MOVNE (skipped), ITTT, ADDNE (skipped): each step halts on the next one.
    for (const std::uint32_t next : {10u, 12u, 14u, 16u}) {
        run.emu.resumeFromDebug(true);
        ASSERT_EQ(run.emu.runUntil(milliseconds(1)), Emulator::StopReason::Debug);
        EXPECT_EQ(run.emu.debugStop()->kind, Emulator::DebugStop::Kind::Step);
        EXPECT_EQ(run.emu.pc(), start + next);
    }
    EXPECT_EQ(run.emu.instructions() - before, 8u);
    run.emu.resumeFromDebug(false);
    ASSERT_TRUE(run.emu.runToAddress(run.address("itCountEnd"), milliseconds(1)));
    EXPECT_EQ(run.emu.reg(Emulator::Reg::R2), 3u);
    EXPECT_EQ(run.emu.reg(Emulator::Reg::R3), 0u);
}

TEST(ItBlocks, FaultInsideABlockStacksItsStateAndTheReturnResumesIt) {
    EmulatedBoard run("it_blocks");
    ASSERT_TRUE(run.emu.runToAddress(run.address("SysTick_Handler"), milliseconds(2)));
    const std::uint32_t load = run.address("itFaultLoad");
    // ITTE EQ just before the load: ITSTATE is its low byte at the load.
    const std::uint16_t it = halfAt(run, load - 2);
    ASSERT_EQ(it & 0xFF00, 0xBF00) << "an IT instruction before the load";
    ASSERT_EQ(run.emu.faults().size(), 1u);
    EXPECT_EQ(run.emu.faults()[0].exception, EXC_BUSFAULT);
    EXPECT_EQ(run.word("faultPc"), load);
    EXPECT_EQ(run.word("faultXpsr") & kXpsrIt, xpsrItBits(it & 0xFF));
    EXPECT_EQ(run.word("faultResult"), 0x56u) << "the load again, its ADDEQ, and MOVNE skipped";
}

TEST(ItBlocks, InterruptsComeBetweenTheInstructionsOfABlock) {
    EmulatedBoard run("it_blocks");
    run.emu.runFor(milliseconds(20));
    EXPECT_EQ(run.emu.faults().size(), 1u) << "only the bus fault; a block resumed wrongly ends in UDF";
    EXPECT_GT(run.word("loops"), 1000u);
    EXPECT_GT(run.word("itTicks"), 0u);
    // Before each of the four instructions after the ITTEE (the stacked PC 2, 4, 6 or 8 bytes on).
    EXPECT_EQ(run.word("itPositions"), 0b11110u);
}

}  // namespace
}  // namespace sim::test
