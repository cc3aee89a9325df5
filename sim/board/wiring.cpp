#include "sim/board/wiring.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "sim/board/board_file.h"
#include "sim/board/default_board.h"
#include "sim/devices/i2c_eeprom/i2c_eeprom.h"
#include "sim/devices/serial_console/serial_console.h"
#include "sim/input/lower_case.h"
#include "sim/peripherals/gpio/pin_functions.h"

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
        Part part{a.name, partType(a.type).build, {{a.terminal, a.pin}}, {.key = a.key}};
        part.type = a.type;
        added.push_back(std::move(part));
    }
    wiring.parts.insert(probe, added.begin(), added.end());
}

// A wire to the first pin that carries a chip signal, with its GPIOPCTL code: the options put
// UART1's terminal on PB0 and PB1, not PC4 and PC5.
Wire wireTo(std::string terminal, const std::string& signal, bool pulledUp = false) {
    for (const PinFunction& f : pinFunctions())
        if (f.name == signal)
            return {std::move(terminal), {f.port, static_cast<std::uint8_t>(f.pin)}, f.code, pulledUp};
    throw std::logic_error("no pin carries " + signal);
}

std::string uartName(unsigned n) { return "UART" + std::to_string(n); }
std::string uartSignal(unsigned n, const char* line) { return "U" + std::to_string(n) + line; }

Part partOf(std::string name, std::string_view type, std::vector<Wire> wires, PartSettings settings = {}) {
    Part part{std::move(name), partType(type).build, std::move(wires), std::move(settings)};
    part.type = type;
    return part;
}

// A terminal on a UART: its transmit line to the UART's receive pin, and the other way round.
Part terminalOn(const WiringOptions::Terminal& t) {
    return partOf(uartName(t.uart), "serial-terminal",
                  {wireTo("tx", uartSignal(t.uart, "RX")), wireTo("rx", uartSignal(t.uart, "TX"))},
                  {.file = t.file, .values = {{std::string(SerialConsole::kPtySetting), t.pty}}});
}

Part cableBetween(unsigned a, unsigned b) {
    return partOf("cable_" + uartName(a) + "_" + uartName(b), "serial-cable",
                  {wireTo("a_tx", uartSignal(a, "TX")), wireTo("a_rx", uartSignal(a, "RX")),
                   wireTo("b_tx", uartSignal(b, "TX")), wireTo("b_rx", uartSignal(b, "RX"))});
}

// A 24LC256 on a module's lines, each pulled up on its board.
Part eepromOn(const WiringOptions::Eeprom& eeprom) {
    const std::string module = "I2C" + std::to_string(eeprom.module);
    return partOf("24LC256", "i2c-eeprom", {wireTo("scl", module + "SCL", true), wireTo("sda", module + "SDA", true)},
                  {.address = I2cEeprom::kBaseAddress, .file = eeprom.file});
}

// The net of each pin, by its first pin, as the links join them.
std::array<unsigned, PinId::kCount> netsOf(const Wiring& wiring) {
    std::array<unsigned, PinId::kCount> group{};
    for (unsigned i = 0; i < PinId::kCount; ++i) group[i] = i;
    for (const Link& link : wiring.links) {
        const unsigned from = group[link.b.index()], to = group[link.a.index()];
        for (unsigned& g : group)
            if (g == from) g = to;
    }
    return group;
}

// A part the options add is refused where the board already has a part of its name, or one that
// could drive a net of it to the opposite level, as the board file's reader refuses two such
// parts of a file.
void refuseClashes(const Wiring& wiring, const Part& added) {
    const std::array<unsigned, PinId::kCount> nets = netsOf(wiring);
    for (const Part& p : wiring.parts) {
        if (lowerCase(p.name) == lowerCase(added.name))
            throw std::invalid_argument("the board has a part " + p.name + " already, where the options add " +
                                        added.name);
        for (const Wire& mine : added.wires)
            for (const Wire& theirs : p.wires)
                if (nets[mine.pin.index()] == nets[theirs.pin.index()] &&
                    couldOppose(drivesOf(added, mine.terminal), drivesOf(p, theirs.terminal)))
                    throw std::invalid_argument("the options add " + added.name + " " + mine.terminal + " on " +
                                                mine.pin.name() + ", where this board's " + p.name + " " +
                                                theirs.terminal + " could drive the line to the opposite level");
    }
}

// The parts on the serial modules' pins, before the pin probe.
void addSerialParts(Wiring& wiring, const WiringOptions& options) {
    std::vector<Part> added;
    for (const WiringOptions::Terminal& t : options.terminals) added.push_back(terminalOn(t));
    for (const auto& [a, b] : options.cables) added.push_back(cableBetween(a, b));
    if (options.eeprom) added.push_back(eepromOn(*options.eeprom));
    for (Part& part : added) {
        refuseClashes(wiring, part);
        const auto probe =
            std::find_if(wiring.parts.begin(), wiring.parts.end(), [](const Part& p) { return p.type == "pin-probe"; });
        wiring.parts.insert(probe, std::move(part));
    }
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
