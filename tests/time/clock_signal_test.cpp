// A clock that blocks run from tells them of each new rate, and only of a new one.
#include "sim/time/clock_signal.h"

#include <gtest/gtest.h>

#include <vector>

namespace sim {
namespace {

TEST(ClockSignal, ListenersHearEachNewRateOnce) {
    ClockSignal clock(16'000'000);
    std::vector<std::uint64_t> heard;
    const Subscription listening = clock.changed.subscribe([&](std::uint64_t hz) { heard.push_back(hz); });
    clock.set(16'000'000);
    clock.set(80'000'000);
    clock.set(80'000'000);
    clock.set(16'000'000);
    EXPECT_EQ(heard, (std::vector<std::uint64_t>{80'000'000, 16'000'000}));
    EXPECT_EQ(clock.hz(), 16'000'000u);
}

}  // namespace
}  // namespace sim
