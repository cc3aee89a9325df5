#include "sim/board/wiring.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "board/regs/gpio.h"
#include "sim/board/board_file.h"
#include "sim/board/default_board.h"
#include "sim/devices/i2c_eeprom/i2c_eeprom.h"
#include "sim/devices/serial_cable/serial_cable.h"
#include "sim/input/lower_case.h"
#include "sim/input/user_text.h"

namespace sim {

namespace {

// --analog's parts: a potentiometer and a voltage source on two analog inputs the board as it
// ships leaves free, each with its interactive key.
struct AnalogPart {
    const char* name;
    const char* type;
    const char* terminal;
    PinId pin;
    char key;
};
constexpr AnalogPart kAnalogParts[] = {
    {"POT1", "potentiometer", "wiper", {'E', 5}, 'o'},  // AIN8
    {"V1", "voltage-source", "output", {'E', 4}, 'v'},  // AIN9
};

const PartType& typeNamed(std::string_view name) {
    return *std::find_if(partTypes().begin(), partTypes().end(), [name](const PartType& t) { return t.name == name; });
}

// The analog parts before the pin probe, which stays last; refused where the board already has
// a part of that name, its key or something on its pin.
void addAnalogParts(Wiring& wiring) {
    const auto probe =
        std::find_if(wiring.parts.begin(), wiring.parts.end(), [](const Part& p) { return p.type == "pin-probe"; });
    std::vector<Part> added;
    for (const AnalogPart& a : kAnalogParts) {
        for (const Part& p : wiring.parts) {
            const auto onPin =
                std::any_of(p.wires.begin(), p.wires.end(), [&a](const Wire& w) { return w.pin == a.pin; });
            if (lowerCase(p.name) == lowerCase(a.name) || p.settings.key == a.key || onPin)
                throw std::invalid_argument(std::string("--analog adds ") + a.name + " on " + a.pin.name() + " (key " +
                                            a.key + "), which this board's " + p.name + " is in the way of");
        }
        Part part{a.name, typeNamed(a.type).build, {{a.terminal, a.pin}}, {.key = a.key}};
        part.type = a.type;
        added.push_back(std::move(part));
    }
    wiring.parts.insert(probe, added.begin(), added.end());
}

// The pins a part on a serial module's lines is wired to: each UART's receive and transmit pins
// (UART1's first pair, PB0 and PB1) and each I2C module's clock and data pins, with their codes.
struct PinPair {
    PinId first, second;
    std::uint32_t firstCode, secondCode;
};
constexpr std::array<PinPair, 8> kUartPins{{
    {{'A', 0}, {'A', 1}, GPIOPCTL_PA0_U0RX, GPIOPCTL_PA1_U0TX},
    {{'B', 0}, {'B', 1}, GPIOPCTL_PB0_U1RX, GPIOPCTL_PB1_U1TX},
    {{'D', 6}, {'D', 7}, GPIOPCTL_PD6_U2RX, GPIOPCTL_PD7_U2TX},
    {{'C', 6}, {'C', 7}, GPIOPCTL_PC6_U3RX, GPIOPCTL_PC7_U3TX},
    {{'C', 4}, {'C', 5}, GPIOPCTL_PC4_U4RX, GPIOPCTL_PC5_U4TX},
    {{'E', 4}, {'E', 5}, GPIOPCTL_PE4_U5RX, GPIOPCTL_PE5_U5TX},
    {{'D', 4}, {'D', 5}, GPIOPCTL_PD4_U6RX, GPIOPCTL_PD5_U6TX},
    {{'E', 0}, {'E', 1}, GPIOPCTL_PE0_U7RX, GPIOPCTL_PE1_U7TX},
}};
constexpr std::array<PinPair, 4> kI2cPins{{
    {{'B', 2}, {'B', 3}, GPIOPCTL_PB2_I2C0SCL, GPIOPCTL_PB3_I2C0SDA},
    {{'A', 6}, {'A', 7}, GPIOPCTL_PA6_I2C1SCL, GPIOPCTL_PA7_I2C1SDA},
    {{'E', 4}, {'E', 5}, GPIOPCTL_PE4_I2C2SCL, GPIOPCTL_PE5_I2C2SDA},
    {{'D', 0}, {'D', 1}, GPIOPCTL_PD0_I2C3SCL, GPIOPCTL_PD1_I2C3SDA},
}};

std::string uartName(unsigned n) { return "UART" + std::to_string(n); }

// A terminal on a UART: its transmit line to the UART's receive pin, and the other way round.
Part terminalOn(unsigned n) {
    const PinPair& p = kUartPins.at(n);
    const PartType& type = typeNamed("serial-terminal");
    Part part{uartName(n), type.build, {{"tx", p.first, p.firstCode}, {"rx", p.second, p.secondCode}}};
    part.type = type.name;
    return part;
}

Part cableBetween(unsigned a, unsigned b) {
    const PinPair& pa = kUartPins.at(a);
    const PinPair& pb = kUartPins.at(b);
    Part part{"cable " + uartName(a) + "-" + uartName(b),
              SerialCable::build,
              {{"a_rx", pa.first, pa.firstCode},
               {"a_tx", pa.second, pa.secondCode},
               {"b_rx", pb.first, pb.firstCode},
               {"b_tx", pb.second, pb.secondCode}}};
    part.type = "serial-cable";
    return part;
}

// A 24LC256 on a module's lines, each pulled up on its board.
Part eepromOn(const WiringOptions::Eeprom& eeprom) {
    const PinPair& p = kI2cPins.at(eeprom.module);
    const PartType& type = typeNamed("i2c-eeprom");
    Part part{"24LC256",
              type.build,
              {{"scl", p.first, p.firstCode, true}, {"sda", p.second, p.secondCode, true}},
              {.address = I2cEeprom::kBaseAddress, .file = eeprom.file}};
    part.type = type.name;
    return part;
}

// The parts on the serial modules' pins before the pin probe; refused where the board already
// has a part of that name.
void addSerialParts(Wiring& wiring, const WiringOptions& options) {
    std::vector<Part> added;
    for (const unsigned n : options.terminals) added.push_back(terminalOn(n));
    for (const auto& [a, b] : options.cables) added.push_back(cableBetween(a, b));
    if (options.eeprom) added.push_back(eepromOn(*options.eeprom));
    for (const Part& a : added)
        for (const Part& p : wiring.parts)
            if (lowerCase(p.name) == lowerCase(a.name))
                throw std::invalid_argument("the board has a part " + p.name + " already, where the options add " +
                                            a.name);
    const auto probe =
        std::find_if(wiring.parts.begin(), wiring.parts.end(), [](const Part& p) { return p.type == "pin-probe"; });
    wiring.parts.insert(probe, added.begin(), added.end());
}

}  // namespace

Wiring boardWiring(const WiringOptions& options) {
    static const Wiring shipped = parseBoardFile(kDefaultBoardText, std::string(kDefaultBoardPath));
    return withOptions(shipped, options);
}

Wiring withOptions(Wiring wiring, const WiringOptions& options) {
    if (!options.links) wiring.links.clear();
    addSerialParts(wiring, options);
    if (options.analog) addAnalogParts(wiring);
    return wiring;
}

}  // namespace sim
