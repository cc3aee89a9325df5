#pragma once
// Runs a firmware routine on the host board that must return by itself, and gives its result;
// one still running after `accesses` more register accesses fails the test as stuck.
#include <gtest/gtest.h>

#include <cstdint>

#include "sim/host/host_board.h"

namespace test {

template <typename Routine>
auto returningCall(sim::HostBoard& host, Routine routine, std::uint64_t accesses) {
    decltype(routine()) result{};
    const std::uint64_t limit = host.registerAccesses() + accesses;
    host.stopWhen([&host, limit] { return host.registerAccesses() > limit; }, "the routine is stuck");
    const auto stopped = host.run([&] { result = routine(); });
    host.clearStops();
    EXPECT_FALSE(stopped) << stopped->what();
    return result;
}

}  // namespace test
