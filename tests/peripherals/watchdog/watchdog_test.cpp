// Watchdog 0 and 1: the register contract, the time-outs and the reset they lead to, feeding,
// the lock, Watchdog 1's clock and its write handshake, and the stall while the core is halted.
#include "sim/peripherals/watchdog/watchdog.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/regs/watchdog.h"
#include "sim/time/clock.h"
#include "tests/peripherals/register_contract.h"

namespace sim {
namespace {

using Kind = ExpectedRegister::Kind;

constexpr std::uint64_t kFastSystemHz = 80'000'000;

std::vector<ExpectedRegister> watchdogRegisters(std::uint32_t ctlReset) {
    std::vector<ExpectedRegister> rows{
        {"WDTLOAD", 0x000, 0xFFFFFFFF, 0xFFFFFFFF},
        {"WDTVALUE", 0x004, 0xFFFFFFFF, 0, Kind::ReadOnly},
        {"WDTCTL", 0x008, ctlReset, 0, Kind::Live},  // INTEN stays set once written: checked below
        {"WDTICR", 0x00C, 0, 0xFFFFFFFF, Kind::WriteOnly},
        {"WDTRIS", 0x010, 0, 0, Kind::ReadOnly},
        {"WDTMIS", 0x014, 0, 0, Kind::ReadOnly},
        {"WDTTEST", 0x418, 0, 0x100},
        {"WDTLOCK", 0xC00, 0, 0, Kind::Live},  // 1 after any value but the key: checked below
    };
    const std::uint32_t ids[] = {0x00, 0x00, 0x00, 0x00, 0x05, 0x18, 0x18, 0x01, 0x0D, 0xF0, 0x05, 0xB1};
    const char* names[] = {"WDTPeriphID4", "WDTPeriphID5", "WDTPeriphID6", "WDTPeriphID7",
                           "WDTPeriphID0", "WDTPeriphID1", "WDTPeriphID2", "WDTPeriphID3",
                           "WDTPCellID0",  "WDTPCellID1",  "WDTPCellID2",  "WDTPCellID3"};
    for (std::uint32_t n = 0; n < 12; ++n) rows.push_back({names[n], 0xFD0 + 4 * n, ids[n], 0, Kind::ReadOnly});
    return rows;
}

TEST(WatchdogContract, RegistersOfWatchdog0) {
    Clock clock;
    ChipClocks clocks{clock};
    DebugHalt debug;
    expectRegisterContract([&] { return std::make_unique<Watchdog>(clock, clocks, debug, 0); }, watchdogRegisters(0));
}

TEST(WatchdogContract, RegistersOfWatchdog1AfterEachWriteIsTaken) {
    Clock clock;
    ChipClocks clocks{clock};
    DebugHalt debug;
    expectRegisterContract([&] { return std::make_unique<Watchdog>(clock, clocks, debug, 1); },
                           watchdogRegisters(WDTCTL_WRC), 0x1000,
                           [&] { clock.advanceByCycles(Watchdog::kWriteTicks); });
}

// One watchdog on its clocks, with what it raised and when.
class WatchdogTest : public ::testing::Test {
protected:
    void build(unsigned instance, std::uint64_t systemHz = 16'000'000) {
        clocks.system.set(systemHz);
        onOscillator = instance == 1;
        wdt = std::make_unique<Watchdog>(clock, clocks, debug, instance);
        watches.push_back(wdt->interruptChanged.subscribe([this](bool high) {
            if (high) interrupts.push_back(clock.cycles());
        }));
        watches.push_back(wdt->systemResetRequested.subscribe([this](ResetCause cause) {
            resets.push_back(clock.cycles());
            causes.push_back(cause);
        }));
    }
    // A write as the firmware makes it: on Watchdog 1, waiting for WRC before going on.
    void set(std::uint32_t offset, std::uint32_t value) {
        wdt->write(offset, value);
        if (onOscillator)
            while (!(wdt->read(WDTCTL) & WDTCTL_WRC)) clock.advanceByCycles(1);
    }
    // Starts the count: the load, then INTEN with or without RESEN. Returns when it started.
    Cycles start(std::uint32_t load, std::uint32_t ctl = WDTCTL_INTEN | WDTCTL_RESEN) {
        set(WDTLOAD, load);
        set(WDTCTL, ctl);
        return clock.cycles();
    }

    Clock clock;
    ChipClocks clocks{clock};
    DebugHalt debug;
    std::unique_ptr<Watchdog> wdt;
    bool onOscillator = false;
    std::vector<Cycles> interrupts;
    std::vector<Cycles> resets;
    std::vector<ResetCause> causes;
    std::vector<Subscription> watches;
};

struct TimeOutCase {
    unsigned instance;
    std::uint64_t systemHz;
    std::uint32_t load;
    Cycles interrupt;  // after the count started
    Cycles reset;
    ResetCause cause;
};

void PrintTo(const TimeOutCase& c, std::ostream* os) {
    *os << "Watchdog " << c.instance << " at " << c.systemHz << " Hz, load " << c.load;
}

// Each case on a board of its own: the oscillator's edges and the system clock's coincide while
// the system clock has always run from it.
class WatchdogTimeOut : public WatchdogTest, public ::testing::WithParamInterface<TimeOutCase> {};

TEST_P(WatchdogTimeOut, InterruptAtTheFirstTimeOutResetAtTheSecond) {
    const TimeOutCase& c = GetParam();
    build(c.instance, c.systemHz);
    const Cycles started = start(c.load);
    clock.advanceToCycle(started + c.reset);
    EXPECT_EQ(interrupts, std::vector<Cycles>{started + c.interrupt});
    EXPECT_EQ(resets, std::vector<Cycles>{started + c.reset});
    EXPECT_EQ(causes, std::vector<ResetCause>{c.cause});
    EXPECT_EQ(wdt->read(WDTRIS), WDTRIS_WDTRIS);
}

INSTANTIATE_TEST_SUITE_P(Clocks, WatchdogTimeOut,
                         ::testing::Values(TimeOutCase{0, 16'000'000, 1000, 1000, 2001, ResetCause::Watchdog0},
                                           // the system clock, whatever its rate
                                           TimeOutCase{0, kFastSystemHz, 1000, 1000, 2001, ResetCause::Watchdog0},
                                           // a load of 0 times out at once
                                           TimeOutCase{0, 16'000'000, 0, 0, 1, ResetCause::Watchdog0},
                                           // the oscillator runs with the system clock
                                           TimeOutCase{1, 16'000'000, 1000, 1000, 2001, ResetCause::Watchdog1},
                                           // 16 MHz ticks: five system clocks each
                                           TimeOutCase{1, kFastSystemHz, 1000, 5000, 10005, ResetCause::Watchdog1}));

TEST_F(WatchdogTest, CountsDownFromTheLoadAndReloadsAfterZero) {
    build(0);
    const Cycles started = start(3, WDTCTL_INTEN);
    const std::vector<std::uint32_t> expected{3, 2, 1, 0, 3, 2, 1, 0, 3};
    for (Cycles t = 0; t < expected.size(); ++t) {
        clock.advanceToCycle(started + t);
        EXPECT_EQ(wdt->read(WDTVALUE), expected[t]) << "at tick " << t;
    }
}

TEST_F(WatchdogTest, FeedingKeepsItFromResetting) {
    build(0);
    const Cycles started = start(1000);
    // Cleared before each time-out, it never raises its interrupt.
    for (int feed = 1; feed <= 10; ++feed) {
        clock.advanceToCycle(started + 900 * feed);
        set(WDTICR, 0);
    }
    const Cycles lastFeed = clock.cycles();
    EXPECT_TRUE(interrupts.empty());
    // Fed after its interrupt, it starts again from the load: no reset.
    clock.advanceToCycle(lastFeed + 1000);
    EXPECT_EQ(interrupts, std::vector<Cycles>{lastFeed + 1000});
    set(WDTICR, 0);
    EXPECT_EQ(wdt->read(WDTMIS), 0u);
    clock.advanceToCycle(lastFeed + 1500);
    EXPECT_TRUE(resets.empty());
    // Left alone, it resets the second time.
    clock.advanceToCycle(lastFeed + 1000 + 1000 + 1001);
    EXPECT_EQ(resets, std::vector<Cycles>{lastFeed + 1000 + 2001});
}

TEST_F(WatchdogTest, WithoutResetEnableTheInterruptStaysAndNothingResets) {
    build(0);
    const Cycles started = start(100, WDTCTL_INTEN);
    clock.advanceToCycle(started + 10 * 101);
    EXPECT_EQ(interrupts, std::vector<Cycles>{started + 100});
    EXPECT_TRUE(resets.empty());
    EXPECT_EQ(wdt->read(WDTMIS), WDTMIS_WDTMIS);
    // RESEN set later: the next time-out with the interrupt still set resets.
    set(WDTCTL, WDTCTL_INTEN | WDTCTL_RESEN);
    clock.advanceToCycle(started + 100 + 10 * 101);
    EXPECT_EQ(resets, std::vector<Cycles>{started + 100 + 10 * 101});
}

TEST_F(WatchdogTest, InterruptEnableOnlyAResetClears) {
    build(0);
    start(100, WDTCTL_INTEN | WDTCTL_RESEN);
    set(WDTCTL, 0);
    EXPECT_EQ(wdt->read(WDTCTL), WDTCTL_INTEN);
    EXPECT_TRUE(wdt->counting());
    wdt->reset();
    EXPECT_EQ(wdt->read(WDTCTL), 0u);
    EXPECT_FALSE(wdt->counting());
    EXPECT_EQ(wdt->read(WDTVALUE), 0xFFFFFFFFu);
}

TEST_F(WatchdogTest, LockedRegistersIgnoreWritesButTheTestRegister) {
    build(0);
    const Cycles started = start(1000);
    set(WDTLOCK, 0x12345678);
    EXPECT_EQ(wdt->read(WDTLOCK), WDTLOCK_LOCKED);
    const struct {
        std::uint32_t offset;
        std::uint32_t value;
    } ignored[] = {{WDTLOAD, 5}, {WDTCTL, 0}, {WDTICR, 0}};
    for (const auto& w : ignored) set(w.offset, w.value);
    EXPECT_EQ(wdt->read(WDTLOAD), 1000u);
    EXPECT_EQ(wdt->read(WDTCTL), WDTCTL_INTEN | WDTCTL_RESEN);
    set(WDTTEST, WDTTEST_STALL);
    EXPECT_EQ(wdt->read(WDTTEST), WDTTEST_STALL);
    // The feed was ignored: it resets on time.
    clock.advanceToCycle(started + 2001);
    EXPECT_EQ(resets, std::vector<Cycles>{started + 2001});
    set(WDTLOCK, WDT_LOCK_KEY);
    EXPECT_EQ(wdt->read(WDTLOCK), 0u);
    set(WDTLOAD, 5);
    EXPECT_EQ(wdt->read(WDTLOAD), 5u);
}

TEST_F(WatchdogTest, Watchdog1TakesAWriteSomeOscillatorTicksLaterAndLosesOneMeanwhile) {
    build(1, kFastSystemHz);
    constexpr Cycles kTick = kFastSystemHz / 16'000'000;
    EXPECT_EQ(wdt->read(WDTCTL), WDTCTL_WRC);
    wdt->write(WDTLOAD, 500);
    EXPECT_EQ(wdt->read(WDTCTL), 0u) << "a write under way";
    EXPECT_EQ(wdt->read(WDTLOAD), 0xFFFFFFFFu) << "not taken yet";
    wdt->write(WDTLOAD, 600);  // too soon: lost
    clock.advanceToCycle(Watchdog::kWriteTicks * kTick - 1);
    EXPECT_EQ(wdt->read(WDTCTL) & WDTCTL_WRC, 0u);
    clock.advanceToCycle(Watchdog::kWriteTicks * kTick);
    EXPECT_EQ(wdt->read(WDTCTL), WDTCTL_WRC);
    EXPECT_EQ(wdt->read(WDTLOAD), 500u);
    // A narrow store keeps the other bytes and waits the same.
    wdt->writeLanes(WDTLOAD, 0x00000700, 0x0000FF00);
    clock.advanceByCycles(Watchdog::kWriteTicks * kTick);
    EXPECT_EQ(wdt->read(WDTLOAD), 0x7F4u);
}

TEST_F(WatchdogTest, Watchdog1FollowsTheRatioOfItsClockToTheSystemClock) {
    build(1);
    const Cycles started = start(10'000, WDTCTL_INTEN);
    clock.advanceToCycle(started + 4000);
    EXPECT_EQ(wdt->read(WDTVALUE), 6000u);
    // The system clock goes to 80 MHz: the oscillator now ticks every fifth cycle.
    clocks.system.set(kFastSystemHz);
    clock.advanceByCycles(5 * 1000);
    EXPECT_EQ(wdt->read(WDTVALUE), 5000u);
    clock.advanceByCycles(5 * 5000);
    EXPECT_EQ(interrupts, std::vector<Cycles>{clock.cycles()});
}

TEST_F(WatchdogTest, StallStopsTheCountOnlyWhileHalted) {
    for (const bool stall : {false, true}) {
        SCOPED_TRACE(stall ? "STALL set" : "STALL clear");
        watches.clear();
        debug.set(false);
        build(0);
        if (stall) set(WDTTEST, WDTTEST_STALL);
        const Cycles started = start(1000, WDTCTL_INTEN);
        clock.advanceToCycle(started + 100);
        debug.set(true);
        clock.advanceByCycles(300);  // time passing while the debugger holds the core
        EXPECT_EQ(wdt->read(WDTVALUE), stall ? 900u : 600u);
        debug.set(false);
        clock.advanceByCycles(100);
        EXPECT_EQ(wdt->read(WDTVALUE), stall ? 800u : 500u);
    }
}

}  // namespace
}  // namespace sim
