#pragma once
// How the board is wired where it can vary.

namespace sim {

struct WiringOptions {
    bool links = true;  // R9 and R10 fitted, as the board ships
};

}  // namespace sim
