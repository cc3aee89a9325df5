#pragma once
// What the state report shows of the chip's timers, watchdogs and reset causes, as JSON members.
#include <string>

namespace sim {

class Board;

// "reset_causes", "timers" and "watchdogs": RESC's causes by name, and each timer and watchdog
// whose clock runs.
std::string blockReport(const Board& board);

}  // namespace sim
