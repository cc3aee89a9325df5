#pragma once
// Two or more parties drove one net of the board to opposite levels.
#include <string>

#include "sim/time/clock.h"

namespace sim {

struct Contention {
    Time at;
    std::string net;      // "PF4", or "PB6/PD0" for linked pins
    std::string drivers;  // who drove what, e.g. "PF4 high, SW1 low"
};

}  // namespace sim
