// Simulated time: events run in time order at their own time, time never goes back.
#include "sim/time/clock.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace sim
