#pragma once
// Durations as users write them on the command line and in scenarios: a decimal number and a
// unit, e.g. 3s, 250ms, 10us, 2.5s.
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/time/time.h"

namespace sim::front {

// A duration exactly as written: its value to the picosecond and its text, for messages.
struct Duration {
    Time time;
    std::string text;
};

// Throws std::invalid_argument with a message naming the text when it is not a duration or is
// finer than a picosecond.
Duration parseExactDuration(std::string_view text);
// Its time alone.
Time parseDuration(std::string_view text);

// A moment of simulated time, exact, in the largest unit of s, ms, us and ns it reaches:
// "1.5s", "250ms", "62.5ns", "0s".
std::string formatTime(Time at);

}  // namespace sim::front
