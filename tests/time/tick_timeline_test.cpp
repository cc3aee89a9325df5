// A clock's edges on simulated time: a change of rate takes effect at the next edge, a clock that
// stops keeps its last edge and starts that tick anew when it runs again, and an edge past what
// Time holds never comes.
#include "sim/time/tick_timeline.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace sim {
namespace {

constexpr Time k16MHzPeriod = picoseconds(62'500);
constexpr Time k80MHzPeriod = picoseconds(12'500);

struct RateChange {
    Time at;
    Time period;
    bool changes;  // what setPeriod answers
};

struct TimelineCase {
    const char* name;
    std::vector<RateChange> changes;  // in time order, from a 16 MHz clock
    std::vector<Time> edges;          // of ticks from, from + 1, ...
    // A change that takes effect at once forgets the edges before it: they are not asked again.
    std::uint64_t from = 0;
};

void PrintTo(const TimelineCase& c, std::ostream* os) { *os << c.name; }

class Timeline : public ::testing::TestWithParam<TimelineCase> {};

TEST_P(Timeline, EdgesFollowEachChangeOfRateFromTheNextEdge) {
    const TimelineCase& c = GetParam();
    TickTimeline timeline(k16MHzPeriod);
    for (const RateChange& change : c.changes)
        EXPECT_EQ(timeline.setPeriod(change.at, change.period), change.changes) << "at " << change.at;
    for (std::uint64_t tick = c.from; tick < c.from + c.edges.size(); ++tick) {
        const Time at = c.edges[tick - c.from];
        SCOPED_TRACE(testing::Message() << "tick " << tick << " at " << at);
        EXPECT_EQ(timeline.timeOf(tick), at);
        EXPECT_EQ(timeline.ticksAt(at), tick);
        EXPECT_EQ(timeline.tickFrom(at), tick);
        if (tick > c.from) {
            // Between two edges: the one before has come, the next is the one after.
            const Time between = at - picoseconds(1);
            EXPECT_EQ(timeline.ticksAt(between), tick - 1);
            EXPECT_EQ(timeline.tickFrom(between), tick);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Timeline,
    ::testing::Values(
        TimelineCase{"Steady", {}, {nanoseconds(0), picoseconds(62'500), nanoseconds(125), picoseconds(187'500)}},
        // Asked mid-tick (tick 1 runs from 62.5 to 125 ns): the tick under way ends at the old period.
        TimelineCase{"FasterFromTheNextEdge",
                     {{nanoseconds(100), k80MHzPeriod, true}},
                     {nanoseconds(0), picoseconds(62'500), nanoseconds(125), picoseconds(137'500), nanoseconds(150)}},
        // Asked at an edge: from that edge on.
        TimelineCase{"AtAnEdge",
                     {{nanoseconds(125), k80MHzPeriod, true}},
                     {nanoseconds(125), picoseconds(137'500), nanoseconds(150)},
                     2},
        TimelineCase{"Slower",
                     {{nanoseconds(10), nanoseconds(100), true}},
                     {nanoseconds(0), picoseconds(62'500), picoseconds(162'500)}},
        // Two changes before the edge they wait for: the last one takes effect there.
        TimelineCase{"TheLastOfTwoWaiting",
                     {{nanoseconds(100), k80MHzPeriod, true}, {nanoseconds(110), nanoseconds(25), true}},
                     {nanoseconds(0), picoseconds(62'500), nanoseconds(125), nanoseconds(150), nanoseconds(175)}},
        // Back to the running period before the edge: no change at all.
        TimelineCase{"ChangedBackBeforeTheEdge",
                     {{nanoseconds(100), k80MHzPeriod, true}, {nanoseconds(110), k16MHzPeriod, true}},
                     {nanoseconds(0), picoseconds(62'500), nanoseconds(125), picoseconds(187'500)}},
        TimelineCase{"TheSameRateIsNoChange",
                     {{nanoseconds(100), k16MHzPeriod, false}},
                     {nanoseconds(0), picoseconds(62'500), nanoseconds(125)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimelineStop, AStoppedClockKeepsItsLastEdgeAndStartsThatTickAnew) {
    TickTimeline timeline(k16MHzPeriod);
    // Stopped mid-tick, it stops at the edge under way: tick 2 at 125 ns is its last.
    ASSERT_TRUE(timeline.setPeriod(nanoseconds(100), Time::never()));
    EXPECT_TRUE(timeline.stopped());
    EXPECT_EQ(timeline.timeOf(2), nanoseconds(125));
    EXPECT_EQ(timeline.timeOf(3), Time::never());
    EXPECT_EQ(timeline.reachable(5).at, nanoseconds(125)) << "no further than its last edge";
    EXPECT_EQ(timeline.reachable(5).tick, 2u);
    EXPECT_EQ(timeline.ticksAt(seconds(1)), 2u);
    EXPECT_EQ(timeline.tickFrom(seconds(1)), 3u) << "the next edge, whenever it comes";
    // Started again at 1 us at 80 MHz: tick 3 one period later.
    ASSERT_TRUE(timeline.setPeriod(nanoseconds(1000), k80MHzPeriod));
    EXPECT_FALSE(timeline.stopped());
    EXPECT_EQ(timeline.ticksAt(nanoseconds(1000)), 2u);
    EXPECT_EQ(timeline.timeOf(3), picoseconds(1'012'500));
    EXPECT_EQ(timeline.timeOf(4), nanoseconds(1025));
    EXPECT_EQ(timeline.ticksAt(picoseconds(1'012'499)), 2u);
}

TEST(TimelineLimits, AnEdgePastWhatTimeHoldsNeverComes) {
    const TickTimeline timeline(k16MHzPeriod);
    const std::uint64_t last = Time::never().picoseconds() / k16MHzPeriod.picoseconds();
    EXPECT_EQ(timeline.timeOf(last), k16MHzPeriod * last);
    EXPECT_EQ(timeline.timeOf(last + 1), Time::never());
    EXPECT_EQ(timeline.timeOf(std::numeric_limits<std::uint64_t>::max()), Time::never());
    EXPECT_EQ(timeline.reachable(std::numeric_limits<std::uint64_t>::max()).at, Time::never());
}

}  // namespace
}  // namespace sim
