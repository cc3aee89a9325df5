#pragma once
// How the board is wired where it can vary.

namespace sim {

struct WiringOptions {
    bool links = true;  // R9 and R10 fitted, as the board ships
    // A potentiometer POT1 on PE5 (AIN8) and a voltage source V1 on PE4 (AIN9), pins the board's
    // own parts leave free, for programs that read analog inputs.
    bool analog = false;
};

}  // namespace sim
