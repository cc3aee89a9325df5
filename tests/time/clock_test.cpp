// Simulated time: events run in time order at their own time, time never goes back.
#include "sim/time/clock.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace sim {
namespace {

class ClockTest : public ::testing::Test {
protected:
    // Schedules an event that records its name and the time it ran at.
    Clock::EventId record(Cycles when, char name) {
        return clock.schedule(when, [this, name] { ran.emplace_back(name, clock.now()); });
    }

    Clock clock;
    std::vector<std::pair<char, Cycles>> ran;
};

TEST_F(ClockTest, EventsRunInTimeOrderEachAtItsTime) {
    record(30, 'd');
    record(10, 'a');
    record(20, 'b');
    record(20, 'c');  // same time: after the one scheduled first
    EXPECT_EQ(clock.nextEvent(), 10u);
    clock.advanceTo(25);
    const std::vector<std::pair<char, Cycles>> expected{{'a', 10}, {'b', 20}, {'c', 20}};
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(clock.now(), 25u);
    EXPECT_EQ(clock.nextEvent(), 30u);
    clock.advanceBy(5);  // an event due exactly at the new time runs
    EXPECT_EQ(ran.back(), std::pair('d', Cycles{30}));
    EXPECT_FALSE(clock.nextEvent());
}

TEST_F(ClockTest, CancelledEventNeverRuns) {
    const auto a = record(10, 'a');
    record(20, 'b');
    clock.cancel(a);
    clock.cancel(a);  // twice, or an id that has run: nothing happens
    clock.advanceTo(30);
    EXPECT_EQ(ran, (std::vector<std::pair<char, Cycles>>{{'b', 20}}));
}

TEST_F(ClockTest, TimeNeverGoesBack) {
    clock.advanceTo(100);
    clock.advanceTo(50);
    EXPECT_EQ(clock.now(), 100u);
    record(40, 'a');  // already past: runs at the next advance, at the present time
    clock.advanceBy(0);
    EXPECT_EQ(ran, (std::vector<std::pair<char, Cycles>>{{'a', 100}}));
}

TEST_F(ClockTest, EventScheduledByAnEventRunsInTheSameAdvanceWhenDue) {
    clock.schedule(10, [this] {
        clock.scheduleIn(5, [this] { ran.emplace_back('b', clock.now()); });
        clock.scheduleIn(50, [this] { ran.emplace_back('c', clock.now()); });
    });
    clock.advanceTo(20);
    EXPECT_EQ(ran, (std::vector<std::pair<char, Cycles>>{{'b', 15}}));
    EXPECT_EQ(clock.nextEvent(), 60u);
}

TEST_F(ClockTest, QuietEventsRunInOrderButAreNotTheNextToWakeTheCore) {
    std::vector<bool> quiet;
    const auto quietAt = [&](Cycles when, char name) {
        clock.schedule(
            when,
            [this, &quiet, name] {
                ran.emplace_back(name, clock.now());
                quiet.push_back(clock.quiet());
            },
            Clock::Wakes::Nothing);
    };
    quietAt(10, 'a');
    quietAt(20, 'b');
    clock.schedule(25, [this, &quiet] {
        ran.emplace_back('c', clock.now());
        quiet.push_back(clock.quiet());
    });
    quietAt(30, 'd');
    EXPECT_EQ(clock.nextEvent(), 25u) << "the core runs on past the quiet ones";
    clock.advanceTo(40);
    EXPECT_EQ(ran, (std::vector<std::pair<char, Cycles>>{{'a', 10}, {'b', 20}, {'c', 25}, {'d', 30}}));
    EXPECT_EQ(quiet, (std::vector<bool>{true, true, false, true}));
    EXPECT_FALSE(clock.quiet());
    quietAt(50, 'e');
    EXPECT_FALSE(clock.nextEvent()) << "only a quiet one left";
}

}  // namespace
}  // namespace sim
