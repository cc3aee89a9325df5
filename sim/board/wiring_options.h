#pragma once
// What the command line changes of the board its file describes.

namespace sim {

struct WiringOptions {
    bool links = true;  // the links the board file fits; false takes them all off
    // A potentiometer POT1 on PE5 (AIN8) and a voltage source V1 on PE4 (AIN9) added to the
    // board's parts, on pins the board as it ships leaves free, for programs that read analog
    // inputs.
    bool analog = false;
};

}  // namespace sim
