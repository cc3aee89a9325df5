#include "sim/board/wiring.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "sim/board/board_file.h"
#include "sim/board/default_board.h"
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
        const auto type =
            std::find_if(partTypes().begin(), partTypes().end(), [&a](const PartType& t) { return t.name == a.type; });
        Part part{a.name, type->build, {{a.terminal, a.pin}}, {.key = a.key}};
        part.type = a.type;
        added.push_back(std::move(part));
    }
    wiring.parts.insert(probe, added.begin(), added.end());
}

}  // namespace

Wiring boardWiring(const WiringOptions& options) {
    static const Wiring shipped = parseBoardFile(kDefaultBoardText, std::string(kDefaultBoardPath));
    return withOptions(shipped, options);
}

Wiring withOptions(Wiring wiring, const WiringOptions& options) {
    if (!options.links) wiring.links.clear();
    if (options.analog) addAnalogParts(wiring);
    return wiring;
}

}  // namespace sim
