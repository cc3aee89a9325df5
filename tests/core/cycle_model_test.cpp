// The cycle model on whole routines: the driver library's delay loop takes three cycles a count,
// and an exception's round trip its entry, its handler and its return.
#include "sim/time/cycle_model.h"
#include "board/regs/scb.h"
#include "tests/core/code_runner.h"

namespace sim::test {
namespace {

using R = Emulator::Reg;

// SysCtlDelay(n): CBZ (not taken, 1), n passes of SUBS (1) and BNE (taken 2, the last not taken
// 1), then BX LR (2).
TEST(CycleModel, SysCtlDelayTakesThreeCyclesACount) {
    const struct {
        std::uint32_t count;
        std::uint64_t toReturnInstruction;
    } cases[] = {{1, 3}, {2, 6}, {100000, 300000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        CodeRunner runner;
        const std::uint32_t entry = runner.run.address("SysCtlDelay");
        constexpr std::uint32_t kReturn = CodeRunner::kCode;  // its caller's next instruction
        runner.writeHalves(kReturn, {0xBF00});
        runner.run.emu.setReg(R::R0, c.count);
        runner.run.emu.setReg(R::LR, kReturn | 1u);
        runner.run.emu.setReg(R::PC, entry);
        const std::uint64_t start = runner.run.emu.cycles();
        // The BX LR after the loop.
        ASSERT_TRUE(runner.run.emu.runToAddress(entry + 6, milliseconds(100)));
        EXPECT_EQ(runner.run.emu.cycles() - start, c.toReturnInstruction);
        ASSERT_TRUE(runner.run.emu.runToAddress(kReturn, milliseconds(1)));
        EXPECT_EQ(runner.run.emu.cycles() - start, c.toReturnInstruction + cycles::kBranchTaken);
    }
}

// A store to ICSR pends PendSV; its handler is only BX LR: the store (2), the entry (12), the
// handler (2) and the return (10), then the NOP after the store (1).
TEST(CycleModel, PendSvRoundTrip) {
    CodeRunner runner;
    ASSERT_TRUE(runner.execute({0x6001, 0xBF00}, {{R::R0, ICSR}, {R::R1, ICSR_PENDSVSET}}));  // STR r1, [r0]; NOP
    EXPECT_EQ(runner.run.emu.exceptionsTaken(), 1u);
    EXPECT_EQ(runner.cycles, cycles::kLoadStore + cycles::kExceptionEntry + cycles::kBranchTaken +
                                 cycles::kExceptionReturn + cycles::kDataProcessing);
}

// 100 VDIV.F32 in a row: 14 cycles each.
TEST(CycleModel, HundredDivisions) {
    CodeRunner runner;
    std::vector<std::uint16_t> code;
    for (int i = 0; i < 100; ++i) code.insert(code.end(), {0xEE80, 0x0A81});  // VDIV.F32 s0, s1, s2
    runner.setSingle(1, 0x3F800000);
    runner.setSingle(2, 0x40400000);
    ASSERT_TRUE(runner.execute(code));
    EXPECT_EQ(runner.cycles, 100u * cycles::kFpDivide);
}

}  // namespace
}  // namespace sim::test
