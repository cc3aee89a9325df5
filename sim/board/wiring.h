#pragma once
// The evaluation board as wiring: which part terminal each chip pin is joined to, the board's
// pull-up resistors, and the 0-ohm links between pins. Board builds its nets and devices from
// this table alone; nothing of it comes from the firmware's headers.
#include <cstdint>
#include <string_view>
#include <vector>

#include "sim/board/pin.h"

namespace sim {

struct Wire {
    std::string_view part;      // the device, as the board names it ("SW1", "console", ...)
    std::string_view terminal;  // the device's own name for the connection
    PinId pin;
    // The chip function (GPIOPCTL code) the terminal needs on its pin to reach the block behind
    // it, e.g. UART0's receiver for the console's transmit line; 0 for a plain GPIO connection.
    std::uint32_t function = 0;
    bool pulledUp = false;  // a pull-up resistor on the board holds the line high
};

// A 0-ohm resistor joining two chip pins into one net.
struct Link {
    std::string_view name;
    PinId a;
    PinId b;
};

struct WiringOptions {
    bool links = true;  // R9 and R10 fitted, as the board ships
};

struct Wiring {
    std::vector<Wire> wires;
    std::vector<Link> links;
};

Wiring boardWiring(const WiringOptions& options = {});

}  // namespace sim
