#pragma once
// The evaluation board as wiring: its parts, each with the model that simulates it and the chip
// pin each of its terminals is joined to, the board's pull-up resistors, and the 0-ohm links
// between pins. Board builds its nets and devices from this table alone; nothing of it comes
// from the firmware's headers. A new device is its folder under sim/devices and its part's line
// here.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/devices/device.h"
#include "sim/wires/pin.h"

namespace sim {

class Board;

// Builds the device that simulates a part: each device's `build`.
using PartModel = std::unique_ptr<Device> (*)(const PartSite& site);

struct Wire {
    std::string_view terminal;  // the device's own name for the connection
    PinId pin;
    // The chip function (GPIOPCTL code) the terminal needs on its pin to reach the block behind
    // it, e.g. UART0's receiver for the console's transmit line; 0 for a plain GPIO connection.
    std::uint32_t function = 0;
    bool pulledUp = false;  // a pull-up resistor on the board holds the line high
};

// What a part's model takes from its line besides its wires.
struct PartSettings {
    std::uint8_t address = 0;  // its 7-bit address on the bus it is on
    char key = 0;              // the interactive key (after Ctrl-A) that works it
};

struct Part {
    std::string_view name;  // the device, as the board names it ("SW1", "console", ...)
    PartModel model;
    std::vector<Wire> wires;  // none for test equipment that reaches every pin
    PartSettings settings = {};
};

// Where the board puts a part's device: the board and the part's line of the table.
struct PartSite {
    Board& board;
    const Part& part;

    std::string name() const { return std::string(part.name); }
    Terminal& terminal(std::string_view name) const;  // the part's terminal of that name
    // Its terminals named prefix0, prefix1, ...
    template <std::size_t N>
    std::array<Terminal*, N> numbered(std::string_view prefix) const {
        std::array<Terminal*, N> terminals{};
        for (std::size_t n = 0; n < N; ++n) terminals[n] = &terminal(std::string(prefix) + std::to_string(n));
        return terminals;
    }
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
    std::vector<Part> parts;  // the devices are built in this order
    std::vector<Link> links;
};

Wiring boardWiring(const WiringOptions& options = {});

}  // namespace sim
