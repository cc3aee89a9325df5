// Semihosting through BKPT 0xAB: served only when enabled, as a chip without a debugger takes the
// breakpoint as a HardFault.
#include <string>

#include "board/regs/scb.h"
#include "tests/core/emulated_board.h"

namespace sim::test {
namespace {

TEST(Semihosting, OutputAndExitWithTheFirmwaresStatus) {
    EmulatedBoard run("semihosting");
    run.emu.setSemihosting(true);
    std::string output;
    const Subscription collecting = run.emu.semihostingOutput().subscribe([&](std::string_view t) { output += t; });
    EXPECT_EQ(run.emu.runFor(milliseconds(1)), Emulator::StopReason::Exited);
    EXPECT_EQ(output, "hello, host\n");
    EXPECT_EQ(run.word("writeResult"), 0u) << "every byte written";
    ASSERT_TRUE(run.emu.exitStatus());
    EXPECT_EQ(*run.emu.exitStatus(), 7);
    EXPECT_EQ(run.word("afterExit"), 0u) << "nothing runs after the exit";
    // The exit is final. A second runFor returns Exited again at once and simulated time stays
    // where it was, so a caller that loops on runFor has to look at the reason and not wait for
    // the time to advance.
    const Time at = run.emu.now();
    EXPECT_EQ(run.emu.runFor(milliseconds(1)), Emulator::StopReason::Exited);
    EXPECT_EQ(run.emu.now(), at);
    EXPECT_TRUE(run.emu.faults().empty());
}

// The same image with semihosting left off. The run now goes on to its target time, because the
// core stays active in the HardFault instead of stopping. The status registers are compared whole,
// so HFSR and DFSR may hold no bit besides these two.
TEST(Semihosting, WithoutADebuggerTheBreakpointIsAHardFault) {
    EmulatedBoard run("semihosting");
    std::string output;
    const Subscription collecting = run.emu.semihostingOutput().subscribe([&](std::string_view t) { output += t; });
    EXPECT_EQ(run.emu.runFor(milliseconds(1)), Emulator::StopReason::Target);
    EXPECT_TRUE(output.empty());
    EXPECT_FALSE(run.emu.exitStatus());
    EXPECT_EQ(run.emu.activeException(), EXC_HARDFAULT);
    EXPECT_EQ(run.emu.faultStatus().hfsr, HFSR_DEBUGEVT);
    EXPECT_EQ(run.emu.faultStatus().dfsr, DFSR_BKPT);
}

}  // namespace
}  // namespace sim::test
