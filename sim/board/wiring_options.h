#pragma once
// What the command line changes of the board its file describes: its links, and the parts it
// adds on the analog inputs and the serial modules' pins.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sim {

struct WiringOptions {
    bool links = true;  // the links the board file fits; false takes them all off
    // A potentiometer POT1 on PE5 (AIN8) and a voltage source V1 on PE4 (AIN9) added to the
    // board's parts, on pins the board as it ships leaves free, for programs that read analog
    // inputs.
    bool analog = false;
    // A serial terminal on a UART besides the console's UART0, on a pseudo-terminal of its own or
    // writing what it receives to `file` (or both, or neither: for scenarios and the web page).
    struct Terminal {
        unsigned uart = 1;
        bool pty = false;
        std::string file = {};
        bool operator==(const Terminal&) const = default;
    };
    std::vector<Terminal> terminals = {};
    // Pairs of UARTs joined by a null-modem cable, by number.
    std::vector<std::pair<unsigned, unsigned>> cables = {};
    // A 24LC256 EEPROM on the pins of an I2C module, its contents kept in `file` unless empty.
    struct Eeprom {
        unsigned module = 1;
        std::string file = {};
    };
    std::optional<Eeprom> eeprom = {};
};

}  // namespace sim
