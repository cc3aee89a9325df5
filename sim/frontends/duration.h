#pragma once
// Durations as users write them on the command line and in scenarios: a decimal number and a
// unit, e.g. 3s, 250ms, 10us, 2.5s.
#include <string>
#include <string_view>

#include "sim/time/clock.h"

namespace sim::front {

// Simulated cycles of the 16 MHz clock, rounded to the nearest cycle. Throws
// std::invalid_argument with a message naming the text when it is not a duration.
Cycles parseDuration(std::string_view text);

// Exact, in the largest of s, ms and us that divides it, else in cycles: "3s", "500ms", "7 cycles".
std::string formatDuration(Cycles cycles);

}  // namespace sim::front
