// The host back end of the register layer and the test scripting API built on it.
#include "sim/host/host_board.h"

#include <gtest/gtest.h>

#include "board/busy_wait.h"
#include "board/core.h"
#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/switches.h"

namespace sim {
namespace {

constexpr std::uint32_t kPortFData = GPIO_PORTF_BASE + GPIODATA_ALL;

// Gives each test its own HostBoard with port F ready and SW1 pulled up. The board is a member, so
// it exists before SetUp makes its first register write.
class HostBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock gate comes first: a strict bus throws BusError on a port whose clock is off,
        // so the port F writes below would fail.
        reg::write(SYSCTL_BASE + RCGCGPIO, RCGCGPIO_R5);
        reg::write(GPIO_PORTF_BASE + GPIODEN, SW1);
        // With the pull-up on, the open switch reads as SW1 and the pressed one as 0, which the
        // expected values below rely on.
        reg::write(GPIO_PORTF_BASE + GPIOPUR, SW1);
    }
    // A firmware-like loop that never ends by itself.
    static void pollForever() {
        // Nothing in the loop ends it; a stop condition has to cut off one of the reads, and run
        // then returns that stop.
        for (;;) reg::read(kPortFData);
    }

    HostBoard host;
};

TEST_F(HostBoardTest, EachAccessAdvancesModelTime) {
    const Cycles start = host.board.clock.cycles();
    const std::uint64_t accesses = host.registerAccesses();
    reg::read(kPortFData);
    reg::write(kPortFData, 0);
    EXPECT_EQ(host.board.clock.cycles() - start, 2 * kRegisterAccessCycles);
    EXPECT_EQ(host.registerAccesses() - accesses, 2u);
}

TEST_F(HostBoardTest, AccessListenerSeesEveryServedAccessInOrder) {
    std::vector<RegisterAccess> seen;
    const Subscription recording = host.registerAccessed.subscribe([&](const RegisterAccess& a) { seen.push_back(a); });
    reg::write(GPIO_PORTF_BASE + GPIODIR, 0x02);
    reg::read(kPortFData);
    host.stopAfterPortReads('F', 1);
    ASSERT_TRUE(host.run(pollForever));  // the read cut off by the stop is not made
    // The first read is the test's own and the second comes from pollForever, since the stop
    // counts port reads from the moment it is set. SetUp's three writes are missing because they
    // came before the subscription.
    const std::vector<RegisterAccess> expected{
        {true, GPIO_PORTF_BASE + GPIODIR, 0x02}, {false, kPortFData, SW1}, {false, kPortFData, SW1}};
    EXPECT_EQ(seen, expected);
}

TEST_F(HostBoardTest, BusyWaitMillisecondAdvancesByTheLoopsCycles) {
    const Cycles start = host.board.clock.cycles();
    busyWaitMillisecond();
    EXPECT_EQ(host.board.clock.cycles() - start, kBusyWaitMillisecondCycles);
    EXPECT_EQ(kBusyWaitMillisecondCycles, 12'720u);  // 3180 iterations of 4 cycles
    EXPECT_EQ(host.busyWaitMilliseconds(), 1u);
}

TEST_F(HostBoardTest, WaitForInterruptSleepsToTheNextEvent) {
    const Time start = host.board.clock.now();
    bool woken = false;
    host.board.clock.schedule(start + microseconds(300), [&] { woken = true; });
    // Each wait ends at the earliest event then pending (the board's own come first, if sooner).
    while (!woken) {
        // Read before the wait, which moves the clock. The event scheduled above is still pending
        // while woken is false, so there is a next event to dereference.
        const Time next = *host.board.clock.nextEvent();
        core::waitForInterrupt();
        EXPECT_EQ(host.board.clock.now(), next);
    }
    EXPECT_EQ(host.board.clock.now(), start + microseconds(300));
}

TEST_F(HostBoardTest, StrictBusThrowsOnUnclockedAccess) {
    // SetUp clocks port F alone, so port A is the unclocked one.
    EXPECT_THROW(reg::read(GPIO_PORTA_BASE + GPIODATA_ALL), BusError);
}

TEST_F(HostBoardTest, RelaxedBusRecordsTheFaultAndReadsZero) {
    host.setStrict(false);
    EXPECT_EQ(reg::read(GPIO_PORTA_BASE + GPIODATA_ALL), 0u);
    ASSERT_EQ(host.board.bus.faults().size(), 1u);
    EXPECT_EQ(host.board.bus.faults()[0].address, GPIO_PORTA_BASE + GPIODATA_ALL);
}

TEST_F(HostBoardTest, OnlyOneBoardAtATime) {
    EXPECT_EQ(&HostBoard::current(), &host);
    EXPECT_THROW(HostBoard second, std::logic_error);
}

// Uses TEST, not the fixture, so that no HostBoard exists when the read is made.
TEST(HostBoardAbsentTest, RegisterAccessWithoutBoardThrows) { EXPECT_THROW(reg::read(kPortFData), std::logic_error); }

TEST_F(HostBoardTest, StopsAtModelTime) {
    host.stopAt(kResetCycle * 1000);
    const auto stop = host.run(pollForever);
    ASSERT_TRUE(stop);
    EXPECT_GE(host.board.clock.cycles(), 1000u);
    // Time moves in whole accesses here, so the stop may come late by less than one access.
    EXPECT_LT(host.board.clock.cycles(), 1000u + kRegisterAccessCycles);
}

TEST_F(HostBoardTest, StopsAfterPortReads) {
    const std::uint64_t before = host.board.gpio('F').dataReads();
    host.stopAfterPortReads('F', 10);
    ASSERT_TRUE(host.run(pollForever));
    EXPECT_EQ(host.board.gpio('F').dataReads() - before, 10u);
}

TEST_F(HostBoardTest, StopsWhenPredicateHolds) {
    host.stopWhen([&] { return host.busyWaitMilliseconds() >= 3; }, "three milliseconds");
    const auto stop = host.run([] {
        for (;;) busyWaitMillisecond();
    });
    ASSERT_TRUE(stop);
    EXPECT_STREQ(stop->what(), "three milliseconds");
    EXPECT_EQ(host.busyWaitMilliseconds(), 3u);
}

TEST_F(HostBoardTest, RunReturnsNothingWhenTheRoutineReturns) {
    // One read ends long before 100 ms, so the routine returns first and run has no stop to give.
    host.stopAt(milliseconds(100));
    EXPECT_FALSE(host.run([] { reg::read(kPortFData); }));
}

TEST_F(HostBoardTest, StopConditionsClearedOnceARunStops) {
    host.stopAfterPortReads('F', 1);
    ASSERT_TRUE(host.run(pollForever));
    EXPECT_FALSE(host.run([] { reg::read(kPortFData); }));
}

TEST_F(HostBoardTest, SwitchPressedAndReleasedAfterPortReads) {
    host.pressAfterPortReads(host.board.device<PushSwitch>("SW1"), 2);
    host.releaseAfterPortReads(host.board.device<PushSwitch>("SW1"), 5);
    std::vector<std::uint32_t> seen;
    for (int n = 0; n < 7; ++n) seen.push_back(reg::read(kPortFData) & SW1);
    // Reads 1 and 2 come before the press, 3 to 5 see the switch down, and 6 and 7 follow the
    // release.
    const std::vector<std::uint32_t> expected{SW1, SW1, 0, 0, 0, SW1, SW1};
    EXPECT_EQ(seen, expected);
}

TEST_F(HostBoardTest, SwitchPressedAndReleasedAtModelTimes) {
    const Time now = host.board.clock.now();
    host.pressAt(host.board.device<PushSwitch>("SW1"), now + microseconds(10));
    host.releaseAt(host.board.device<PushSwitch>("SW1"), now + microseconds(20));
    // The stop shares its time with the press, so the read after the run also checks that the
    // press has taken effect by then.
    host.stopAt(now + microseconds(10));
    ASSERT_TRUE(host.run(pollForever));
    EXPECT_EQ(reg::read(kPortFData) & SW1, 0u);
    host.stopAt(now + microseconds(20));
    ASSERT_TRUE(host.run(pollForever));
    EXPECT_EQ(reg::read(kPortFData) & SW1, SW1);
}

}  // namespace
}  // namespace sim
