#pragma once
// How the board is wired where it can vary: the links as shipped or removed, and the parts added
// to it on the serial modules' pins.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sim {

struct WiringOptions {
    bool links = true;  // R9 and R10 fitted, as the board ships
    // A potentiometer POT1 on PE5 (AIN8) and a voltage source V1 on PE4 (AIN9), pins the board's
    // own parts leave free, for programs that read analog inputs.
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
