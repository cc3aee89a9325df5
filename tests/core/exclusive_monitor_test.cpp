// The exclusive monitor: exception entry and return clear it, so a STREX whose LDREX came before
// an exception fails, whatever the handler did with the monitor; one with no exception in
// between succeeds.
#include "tests/core/emulated_board.h"

namespace sim::test {
namespace {

TEST(ExclusiveMonitor, ExceptionEntryAndReturnClearIt) {
    // By the handler's mode: it leaves the monitor alone, tries a STREX without an LDREX, or runs
    // an LDREX of main's word.
    const char* const modes[] = {"nothing", "its own STREX", "an LDREX of main's word"};
    EmulatedBoard run("exclusive_monitor");
    run.emu.runFor(milliseconds(30));
    EXPECT_TRUE(run.emu.faults().empty());
    EXPECT_GT(run.word("passes"), 1000u);
    EXPECT_EQ(run.word("failedWithout"), 0u) << "a STREX with no exception since its LDREX fails";
    EXPECT_EQ(run.word("handlerStrexSucceeded"), 0u) << "the entry left main's monitor set";
    for (std::uint32_t mode = 0; mode < std::size(modes); ++mode) {
        SCOPED_TRACE(modes[mode]);
        EXPECT_GT(run.emu.readWord(run.address("straddles") + 4 * mode), 0u);
        EXPECT_EQ(run.emu.readWord(run.address("succeededAcross") + 4 * mode), 0u);
    }
}

}  // namespace
}  // namespace sim::test
