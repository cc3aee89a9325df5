#pragma once
// Durations as users write them on the command line and in scenarios: a decimal number and a
// unit, e.g. 3s, 250ms, 10us, 2.5s.
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/time/clock.h"

namespace sim::front {

// One cycle of the 16 MHz clock is 62.5 ns.
inline constexpr std::uint64_t kPicosecondsPerSecond = 1'000'000'000'000;
inline constexpr std::uint64_t kPicosecondsPerCycle = kPicosecondsPerSecond / kSystemClockHz;

// A duration exactly as written: its value to the picosecond and its text, for messages.
struct Duration {
    std::uint64_t picoseconds = 0;
    std::string text;
};

// Throws std::invalid_argument with a message naming the text when it is not a duration, is
// finer than a picosecond, or is not 0 and yet rounds to no cycle.
Duration parseExactDuration(std::string_view text);
// The same, rounded to the nearest cycle.
Cycles parseDuration(std::string_view text);

// Nearest cycle, halves rounded up.
constexpr Cycles toCycles(std::uint64_t picoseconds) {
    return (picoseconds + kPicosecondsPerCycle / 2) / kPicosecondsPerCycle;
}
constexpr std::uint64_t toPicoseconds(Cycles cycles) { return cycles * kPicosecondsPerCycle; }

// Exact, in the largest of s, ms and us that divides it, else in cycles: "3s", "500ms", "7 cycles".
std::string formatDuration(Cycles cycles);
// A moment of simulated time, exact, in the largest unit of s, ms, us and ns it reaches:
// "1.5s", "250ms", "62.5ns", "0s".
std::string formatTime(Cycles at);

}  // namespace sim::front
