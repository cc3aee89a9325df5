// Simulated time: events run in time order at their own time, time never goes back; the
// processor's cycles follow the system clock's rate, and events at a cycle or at a tick of a
// block's clock move with their clock.
#include "sim/time/clock.h"

#include <gtest/gtest.h>

#include "sim/time/clock_domain.h"
#include "sim/time/clock_signal.h"

#include <utility>
#include <vector>

namespace sim {
namespace {

constexpr Time ns(std::uint64_t n) { return nanoseconds(n); }

class ClockTest : public ::testing::Test {
protected:
    // Schedules an event that records its name and the time it ran at.
    Clock::EventId record(Time when, char name) {
        return clock.schedule(when, [this, name] { ran.emplace_back(name, clock.now()); });
    }

    Clock clock;
    std::vector<std::pair<char, Time>> ran;
};

TEST_F(ClockTest, EventsRunInTimeOrderEachAtItsTime) {
    record(ns(30), 'd');
    record(ns(10), 'a');
    record(ns(20), 'b');
    record(ns(20), 'c');  // same time: after the one scheduled first
    EXPECT_EQ(clock.nextEvent(), ns(10));
    clock.advanceTo(ns(25));
    const std::vector<std::pair<char, Time>> expected{{'a', ns(10)}, {'b', ns(20)}, {'c', ns(20)}};
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(clock.now(), ns(25));
    EXPECT_EQ(clock.nextEvent(), ns(30));
    clock.advanceBy(ns(5));  // an event due exactly at the new time runs
    EXPECT_EQ(ran.back(), std::pair('d', ns(30)));
    EXPECT_FALSE(clock.nextEvent());
}

TEST_F(ClockTest, CancelledEventNeverRuns) {
    const auto a = record(ns(10), 'a');
    record(ns(20), 'b');
    clock.cancel(a);
    clock.cancel(a);  // twice, or an id that has run: nothing happens
    clock.advanceTo(ns(30));
    EXPECT_EQ(ran, (std::vector<std::pair<char, Time>>{{'b', ns(20)}}));
}

TEST_F(ClockTest, TimeNeverGoesBack) {
    clock.advanceTo(ns(100));
    clock.advanceTo(ns(50));
    EXPECT_EQ(clock.now(), ns(100));
    record(ns(40), 'a');  // already past: runs at the next advance, at the present time
    clock.advanceBy({});
    EXPECT_EQ(ran, (std::vector<std::pair<char, Time>>{{'a', ns(100)}}));
}

TEST_F(ClockTest, EventScheduledByAnEventRunsInTheSameAdvanceWhenDue) {
    clock.schedule(ns(10), [this] {
        clock.scheduleIn(ns(5), [this] { ran.emplace_back('b', clock.now()); });
        clock.scheduleIn(ns(50), [this] { ran.emplace_back('c', clock.now()); });
    });
    clock.advanceTo(ns(20));
    EXPECT_EQ(ran, (std::vector<std::pair<char, Time>>{{'b', ns(15)}}));
    EXPECT_EQ(clock.nextEvent(), ns(60));
}

TEST_F(ClockTest, QuietEventsRunInOrderButAreNotTheNextToWakeTheCore) {
    std::vector<bool> quiet;
    const auto quietAt = [&](Time when, char name) {
        clock.schedule(
            when,
            [this, &quiet, name] {
                ran.emplace_back(name, clock.now());
                quiet.push_back(clock.quiet());
            },
            Clock::Wakes::Nothing);
    };
    quietAt(ns(10), 'a');
    quietAt(ns(20), 'b');
    clock.schedule(ns(25), [this, &quiet] {
        ran.emplace_back('c', clock.now());
        quiet.push_back(clock.quiet());
    });
    quietAt(ns(30), 'd');
    EXPECT_EQ(clock.nextEvent(), ns(25)) << "the core runs on past the quiet ones";
    clock.advanceTo(ns(40));
    EXPECT_EQ(ran, (std::vector<std::pair<char, Time>>{{'a', ns(10)}, {'b', ns(20)}, {'c', ns(25)}, {'d', ns(30)}}));
    EXPECT_EQ(quiet, (std::vector<bool>{true, true, false, true}));
    EXPECT_FALSE(clock.quiet());
    quietAt(ns(50), 'e');
    EXPECT_FALSE(clock.nextEvent()) << "only a quiet one left";
}

constexpr std::uint64_t kSixteenMHz = 16'000'000;
constexpr std::uint64_t kEightyMHz = 80'000'000;

TEST_F(ClockTest, CyclesFollowTheSystemClockFromTheNextEdge) {
    ClockSignal system(kSixteenMHz);
    clock.runCyclesFrom(system);
    int heard = 0;
    const Subscription s = clock.cycleRateChanged.subscribe([&] { ++heard; });
    clock.advanceByCycles(10);
    EXPECT_EQ(clock.now(), 10 * kResetCycle);
    clock.advanceBy(ns(20));  // inside cycle 11
    system.set(kEightyMHz);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(clock.cyclePeriod(), periodOf(kEightyMHz));
    EXPECT_EQ(clock.cycles(), 10u);
    EXPECT_EQ(clock.timeOfCycle(11), 11 * kResetCycle) << "the cycle under way ends at 16 MHz";
    clock.advanceByCycles(5);  // five after the edge under way
    EXPECT_EQ(clock.cycles(), 16u);
    EXPECT_EQ(clock.now(), 11 * kResetCycle + 5 * periodOf(kEightyMHz));
    system.set(0);  // the clock's source stops: no further cycle comes
    EXPECT_TRUE(clock.cyclesStopped());
    clock.advanceByCycles(100);
    EXPECT_EQ(clock.cycles(), 16u);
}

TEST_F(ClockTest, AnEventAtACycleMovesWithTheRateOneAtATimeStays) {
    ClockSignal system(kSixteenMHz);
    clock.runCyclesFrom(system);
    const Time fast = periodOf(kEightyMHz);
    clock.scheduleAtCycle(100, [this] { ran.emplace_back('c', clock.now()); });
    record(50 * kResetCycle, 't');
    clock.scheduleAtCycle(120, [&] {
        ran.emplace_back('r', clock.now());
        system.set(kSixteenMHz);  // on the way of the advance below
    });
    EXPECT_EQ(clock.nextEventCycle(), 50u);
    clock.advanceByCycles(20);
    system.set(kEightyMHz);  // at an edge: from that edge on
    EXPECT_EQ(clock.nextEvent(), 20 * kResetCycle + 80 * fast) << "cycle 100, now before the time event";
    EXPECT_EQ(clock.nextEventCycle(), 100u);
    clock.advanceToCycle(150);
    const Time rateBack = 20 * kResetCycle + 100 * fast;  // cycle 120
    EXPECT_EQ(ran, (std::vector<std::pair<char, Time>>{
                       {'c', 20 * kResetCycle + 80 * fast}, {'r', rateBack}, {'t', 50 * kResetCycle}}));
    EXPECT_EQ(clock.cycles(), 150u);
    EXPECT_EQ(clock.now(), rateBack + 30 * kResetCycle) << "the cycles after the event at 16 MHz again";
}

TEST_F(ClockTest, ADomainsTicksAndEventsFollowItsOwnClock) {
    ClockSignal system(kSixteenMHz);
    ClockSignal piosc(kSixteenMHz / 4);
    clock.runCyclesFrom(system);
    const ClockDomain onSystem(clock, system);
    ClockDomain own(clock, piosc);
    int rateChanges = 0;
    const Subscription s = own.rateChanged.subscribe([&] { ++rateChanges; });
    own.scheduleAt(10, [this] { ran.emplace_back('o', clock.now()); });
    onSystem.scheduleIn(100, [this] { ran.emplace_back('s', clock.now()); });
    clock.advanceBy(ns(1000));  // tick 4 of the 4 MHz clock, cycle 16
    EXPECT_EQ(own.ticks(), 4u);
    EXPECT_EQ(onSystem.ticks(), 16u);
    system.set(kEightyMHz);  // the system clock's domain moves, the other keeps its edges
    EXPECT_EQ(rateChanges, 0);
    piosc.set(kSixteenMHz);  // from tick 4 at 1 us, a tick every 62.5 ns
    EXPECT_EQ(rateChanges, 1);
    EXPECT_EQ(own.timeOf(10), ns(1000) + 6 * kResetCycle);
    clock.advanceBy(ns(3000));
    EXPECT_EQ(ran, (std::vector<std::pair<char, Time>>{{'o', ns(1375)}, {'s', ns(1000) + 84 * periodOf(kEightyMHz)}}));
}

}  // namespace
}  // namespace sim
