#pragma once
// The evaluation board as wiring: its parts, each with the model that simulates it and the chip
// pin each of its terminals is joined to, the board's pull-up resistors, and the 0-ohm links
// between pins. Board builds its nets and devices from this table alone; nothing of it comes
// from the firmware's headers. A new device is its folder under sim/devices and its part's line
// here.
#include <string_view>
#include <vector>

#include "sim/board/wiring_options.h"
#include "sim/devices/part.h"
#include "sim/wires/pin.h"

namespace sim {

// A 0-ohm resistor joining two chip pins into one net.
struct Link {
    std::string_view name;
    PinId a;
    PinId b;
};

struct Wiring {
    std::vector<Part> parts;  // the devices are built in this order
    std::vector<Link> links;
};

Wiring boardWiring(const WiringOptions& options = {});

}  // namespace sim
