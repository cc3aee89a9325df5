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
    // UARTs besides the console's UART0 with a serial terminal of their own, by number.
    std::vector<unsigned> terminals = {};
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
