// The watchdog calls on the host board: what each sets, Watchdog 1's wait for each write to be
// taken, and a watchdog set up through them that resets the chip unless fed; the reset cause calls.
#include <gtest/gtest.h>

#include "board/reg.h"
#include "board/regs/sysctl.h"
#include "board/regs/watchdog.h"
#include "platform/sysctl.h"
#include "platform/watchdog.h"
#include "tests/firmware/platform/access_log.h"

namespace {

// Each test starts with both watchdogs' clocks on and an empty access record, then drives the
// platform calls and checks the registers, the recorded accesses or the board's reset signal. The
// calls that merely set bits run on both watchdogs through one loop over their bases. Time passes
// in the feeding test only as far as the test advances the clock, apart from what the calls
// themselves take.
class WatchdogCallsTest : public sim::test::AccessLogTest {
protected:
    void SetUp() override {
        AccessLogTest::SetUp();
        SysCtlPeripheralEnable(SYSCTL_PERIPH_WDOG0);
        SysCtlPeripheralEnable(SYSCTL_PERIPH_WDOG1);
        accesses.clear();
    }
};

TEST_F(WatchdogCallsTest, CallsSetTheirRegistersOnBothWatchdogs) {
    for (const std::uint32_t base : {WATCHDOG0_BASE, WATCHDOG1_BASE}) {
        SCOPED_TRACE(base == WATCHDOG0_BASE ? "Watchdog 0" : "Watchdog 1");
        WatchdogReloadSet(base, 12345);
        EXPECT_EQ(WatchdogReloadGet(base), 12345u);
        EXPECT_FALSE(WatchdogRunning(base));
        WatchdogResetEnable(base);
        WatchdogEnable(base);
        EXPECT_TRUE(WatchdogRunning(base));
        // Masking with WDTCTL_WRITABLE keeps the read-only WRC bit of Watchdog 1 out of the
        // comparison, so one expectation serves both watchdogs.
        EXPECT_EQ(reg::read(base + WDTCTL) & WDTCTL_WRITABLE, WDTCTL_INTEN | WDTCTL_RESEN);
        WatchdogResetDisable(base);
        EXPECT_EQ(reg::read(base + WDTCTL) & WDTCTL_WRITABLE, WDTCTL_INTEN);
        WatchdogStallEnable(base);
        EXPECT_EQ(reg::read(base + WDTTEST), WDTTEST_STALL);
        WatchdogStallDisable(base);
        EXPECT_EQ(reg::read(base + WDTTEST), 0u);
        WatchdogLock(base);
        EXPECT_TRUE(WatchdogLockState(base));
        // The write of 1 must be dropped while the lock is on, so the register still reads 12345.
        WatchdogReloadSet(base, 1);
        EXPECT_EQ(WatchdogReloadGet(base), 12345u) << "locked";
        WatchdogUnlock(base);
        EXPECT_FALSE(WatchdogLockState(base));
        EXPECT_LT(WatchdogValueGet(base), 12345u) << "counting down";
    }
}

TEST_F(WatchdogCallsTest, Watchdog1WaitsForEachWriteToBeTaken) {
    WatchdogReloadSet(WATCHDOG1_BASE, 1000);
    WatchdogResetEnable(WATCHDOG1_BASE);
    WatchdogIntClear(WATCHDOG1_BASE);
    // Before each write and after it, a read of WDTCTL that shows WRC set.
    std::size_t writesSeen = 0;
    // Starts true, so the first write passes without a read before it. From then on each write
    // clears it, and only a WDTCTL read with WRC set brings it back.
    bool completeSeen = true;
    for (const sim::RegisterAccess& a : accesses) {
        if (a.address == WATCHDOG1_BASE + WDTCTL && !a.write && (a.value & WDTCTL_WRC)) completeSeen = true;
        if (!a.write) continue;
        EXPECT_TRUE(completeSeen) << "a write to 0x" << std::hex << a.address << " without WRC seen before it";
        completeSeen = false;
        ++writesSeen;
    }
    // One write for each of the three calls: reload, reset enable and interrupt clear.
    EXPECT_EQ(writesSeen, 3u);
    EXPECT_TRUE(completeSeen) << "the last write is waited for too";
    EXPECT_EQ(WatchdogReloadGet(WATCHDOG1_BASE), 1000u);
}

TEST_F(WatchdogCallsTest, FedItKeepsTheChipRunningLeftAloneItResetsIt) {
    unsigned resets = 0;
    const sim::Subscription requested = host.board.scs.resetRequested.subscribe([&] { ++resets; });
    WatchdogReloadSet(WATCHDOG0_BASE, 10'000);
    WatchdogResetEnable(WATCHDOG0_BASE);
    WatchdogEnable(WATCHDOG0_BASE);
    // Each feed comes 9,000 cycles into a 10,000 cycle period, so the counter is reloaded before
    // it runs out, although 90,000 cycles pass in all.
    for (int feed = 0; feed < 10; ++feed) {
        host.board.clock.advanceByCycles(9'000);
        WatchdogIntClear(WATCHDOG0_BASE);
    }
    EXPECT_EQ(resets, 0u);
    // The first timeout only raises the interrupt and the second one resets, so it takes two
    // periods of 10,000 cycles, with two cycles to spare.
    host.board.clock.advanceByCycles(20'002);
    EXPECT_EQ(resets, 1u);
    EXPECT_EQ(host.board.chip.takeRequestedResetCause(), sim::ResetCause::Watchdog0);
}

TEST_F(WatchdogCallsTest, ResetCausesAreReadAndClearedByBit) {
    EXPECT_EQ(SysCtlResetCauseGet(), SYSCTL_CAUSE_POR);
    // Causes add up over resets: the power-on bit is still there after these two.
    host.board.resetChip(sim::ResetCause::Watchdog1);
    host.board.resetChip(sim::ResetCause::External);
    EXPECT_EQ(SysCtlResetCauseGet(), SYSCTL_CAUSE_POR | SYSCTL_CAUSE_WDOG1 | SYSCTL_CAUSE_EXT);
    SysCtlResetCauseClear(SYSCTL_CAUSE_POR | SYSCTL_CAUSE_EXT);
    EXPECT_EQ(SysCtlResetCauseGet(), SYSCTL_CAUSE_WDOG1);
    host.board.resetChip(sim::ResetCause::Software);
    EXPECT_EQ(SysCtlResetCauseGet(), SYSCTL_CAUSE_WDOG1 | SYSCTL_CAUSE_SW);
    host.board.resetChip(sim::ResetCause::PowerOn);
    EXPECT_EQ(SysCtlResetCauseGet(), SYSCTL_CAUSE_POR) << "a power-on reset clears the others";
}

}  // namespace
