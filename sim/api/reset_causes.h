#pragma once
// The causes RESC holds, by name, as the state report shows them.
#include <string>

namespace sim {

class Board;

// A JSON array of the names of RESC's causes ("power-on", "watchdog 0", ...).
std::string resetCauses(const Board& board);

}  // namespace sim
