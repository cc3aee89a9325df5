// The values a timer's counter takes from its start, and the ticks at which it reaches a value.
#include "sim/peripherals/timer/count_sequence.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sim {
namespace {

// Samples ticks 0 to n - 1, so the first entry is the start itself. The value at each tick is
// asked for on its own and not stepped from the one before, so the reload, the wrap and the stop
// have to come out of the tick number alone.
std::vector<std::uint64_t> firstValues(const CountSequence& s, unsigned n) {
    std::vector<std::uint64_t> values;
    for (unsigned t = 0; t < n; ++t) values.push_back(s.valueAt(t));
    return values;
}

TEST(CountSequence, ValuesTickByTick) {
    const struct {
        const char* name;
        // Initialised in the order start, load, width mask, counting up, periodic and, where
        // given, that tick 0 is itself a time-out. That flag makes {5, 2, ...} go 5, 0, 1, 2,
        // where without it an up count above its load would first run on to the mask.
        CountSequence sequence;
        std::vector<std::uint64_t> values;
    } cases[] = {
        {"down, periodic", {3, 3, 0xFF, false, true}, {3, 2, 1, 0, 3, 2, 1, 0, 3}},
        {"down from below the top", {1, 3, 0xFF, false, true}, {1, 0, 3, 2, 1, 0, 3}},
        {"down, one-shot: holds its reload", {3, 3, 0xFF, false, false}, {3, 2, 1, 0, 3, 3, 3}},
        {"up, periodic", {0, 2, 0xFF, true, true}, {0, 1, 2, 0, 1, 2, 0}},
        {"up, one-shot", {0, 2, 0xFF, true, false}, {0, 1, 2, 0, 0, 0}},
        {"up from above the top wraps at the width", {0xFD, 1, 0xFF, true, true}, {0xFD, 0xFE, 0xFF, 0, 1, 0, 1}},
        {"at a time-out: the next tick reloads", {0, 2, 0xFF, false, true, true}, {0, 2, 1, 0, 2}},
        {"up at a time-out", {5, 2, 0xFF, true, true, true}, {5, 0, 1, 2, 0}},
        {"a load of 0 times out every tick", {0, 0, 0xFF, false, true}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstValues(c.sequence, static_cast<unsigned>(c.values.size())), c.values) << c.name;
}

TEST(CountSequence, NextTickOfAValue) {
    const CountSequence down{5, 9, 0xFF, false, true};  // 5 .. 0, then 9 .. 0 every 10 ticks
    const CountSequence up{0, 9, 0xFF, true, true};
    const CountSequence oneShot{9, 9, 0xFF, false, false};
    const struct {
        const char* name;
        const CountSequence& sequence;
        std::uint64_t value;
        // The search includes this tick: asked for 2 from tick 3 the down count answers 3, and
        // from tick 4 it answers 13, a period of 10 later.
        TimerTicks from;
        std::optional<TimerTicks> tick;
    } cases[] = {
        {"down: in the first stretch", down, 2, 0, 3},
        {"down: the time-out", down, 0, 0, 5},
        {"down: a value above the start comes after the reload", down, 7, 0, 8},
        {"down: the next turn", down, 2, 4, 13},
        {"down: from the tick itself", down, 2, 3, 3},
        {"down: many turns on", down, 0, 1'000'001, 1'000'005},
        {"down: above the top, never", down, 10, 0, std::nullopt},
        {"up: the time-out at the top", up, 9, 0, 9},
        {"up: after the reload", up, 0, 1, 10},
        {"one-shot: once", oneShot, 0, 0, 9},
        {"one-shot: never again", oneShot, 0, 10, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<TimerTicks> got = c.sequence.nextTick(c.value, c.from);
        EXPECT_EQ(got.has_value(), c.tick.has_value()) << c.name;
        if (got && c.tick) {
            EXPECT_EQ(static_cast<std::uint64_t>(*got), static_cast<std::uint64_t>(*c.tick)) << c.name;
            // Ties the two directions together: the tick found has to give the value back through
            // valueAt.
            EXPECT_EQ(c.sequence.valueAt(*got), c.value) << c.name;
        }
    }
}

TEST(CountSequence, SixtyFourBitsDoNotOverflow) {
    const std::uint64_t all = ~std::uint64_t{0};
    // A load of 2^64 - 1 makes one period 2^64 ticks long, the first number 64 bits cannot hold.
    // Asking below from one tick past the first time-out leaves that one out of the search.
    const CountSequence s{all, all, all, false, true};
    // The first time-out 2^64 - 1 ticks on, the next 2^64 later: past what 64 bits hold.
    EXPECT_EQ(s.firstTimeout(), TimerTicks{all});
    const auto next = s.nextTimeout(TimerTicks{all} + 1);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(*next, TimerTicks{all} + (TimerTicks{1} << 64));
    EXPECT_EQ(s.valueAt(TimerTicks{all} + 1), all);
}

}  // namespace
}  // namespace sim
