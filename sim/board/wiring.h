#pragma once
// The board as wiring: its parts, each with the model that simulates it and the chip pin each of
// its terminals is joined to, the board's pull resistors, and the 0-ohm links between pins. Board
// builds its nets and devices from this alone; nothing of it comes from the firmware's headers.
// A board file (board_file.h) is read into one; the board as it ships is the default file,
// boards/ek-tm4c123gxl.json.
#include <string>
#include <vector>

#include "sim/board/wiring_options.h"
#include "sim/devices/part.h"
#include "sim/wires/pin.h"

namespace sim {

// A 0-ohm resistor joining two chip pins into one net.
struct Link {
    std::string name;
    PinId a;
    PinId b;
};

struct Wiring {
    std::string name;         // the board's, as its file gives it
    std::vector<Part> parts;  // the devices are built in this order
    std::vector<Link> links;  // the links fitted
};

// The board as it ships, without its links or with the parts the options add.
Wiring boardWiring(const WiringOptions& options = {});

// The wiring with the options applied over what it says; std::invalid_argument when the analog
// parts find their names, keys or pins taken, or the serial parts their names.
Wiring withOptions(Wiring wiring, const WiringOptions& options);

}  // namespace sim
