/*
 * Carries out the debugger's monitor commands on the simulated board and builds their help text.
 * The key command goes straight to the keypad; any other verb must be one that a device lists, and
 * is then parsed as a one-line scenario and started at once. Success answers with the board's
 * status and a bad argument with a message, while an unknown verb gives no answer at all, which
 * tells the caller the command is not one of these.
 */
#include "sim/frontends/board_monitor.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "sim/devices/keypad/keypad.h"
#include "sim/devices/mlx90640/mlx90640.h"
#include "sim/devices/push_switch/push_switch.h"
#include "sim/frontends/scenario.h"
#include "sim/input/user_text.h"

namespace sim::front {

namespace {

// The first device of type T in the board's order, or null. The simulation keeps ownership.
template <typename T>
T* firstOf(const Simulation& sim) {
    for (const auto& device : sim.devices())
        if (auto* typed = dynamic_cast<T*>(device.get())) return typed;
    return nullptr;
}

// The commands of the devices this board has.
std::string help(const Simulation& sim) {
    std::string switches;
    for (const auto& device : sim.devices())
        if (dynamic_cast<const PushSwitch*>(device.get())) switches += (switches.empty() ? "" : ", ") + device->name();
    std::string text;
    if (!switches.empty()) {
        // The first switch serves as the example: "SW1, SW2" is cut at the comma to "SW1".
        const std::string first = switches.substr(0, switches.find(','));
        text += "monitor press " + first + ", monitor release " + first + "   hold a switch down, let it go (" +
                switches + ")\n";
    }
    if (firstOf<Keypad>(sim)) text += "monitor key K  tap keypad key K (0-9, A-D, *, #)\n";
    if (sim.hasConsole())
        text += "monitor type \"TEXT\"  type TEXT on the console (\\r \\n \\xHH); it goes out as the core runs\n";
    const bool sensor = firstOf<Mlx90640>(sim) != nullptr;
    if (sensor) text += "monitor scene ...  the thermal sensor's scene (ambient 20C, hotspot 12,16 45C, ...)\n";
    return text + "monitor set PIN low|high, float PIN" + (sensor ? ", sensor fault ..." : "") +
           "  as the scenario steps\n";
}

// The steps that act on the board's inputs: its devices' own.
bool isStep(const Simulation& sim, const std::string& verb) {
    return std::any_of(sim.devices().begin(), sim.devices().end(), [&verb](const auto& device) {
        const std::vector<std::string> verbs = device->verbs();
        return std::find(verbs.begin(), verbs.end(), verb) != verbs.end();
    });
}

std::string firstWord(std::string_view command) {
    // Without a space find() gives npos and the whole command is the word. A leading space gives
    // an empty word.
    std::string word(command.substr(0, command.find(' ')));
    // The cast matters because tolower() is undefined for negative char values.
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

// What the board shows now, as the status line has it.
std::string boardStatus(const Simulation& sim) {
    std::string text;
    for (const auto& device : sim.devices())
        if (const std::string part = device->status(false); !part.empty()) text += (text.empty() ? "" : "  ") + part;
    return text + "\n";
}

std::optional<std::string> run(Simulation& sim, std::string_view command) {
    const std::string verb = firstWord(command);
    if (verb == "key") {
        std::string_view rest = command.substr(verb.size());
        // When nothing follows the verb, the search gives npos; min() turns that into the
        // remaining length, so the label ends up empty.
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        std::string label(rest);
        // Lets "key a" tap A; an error message still shows the label as typed.
        for (char& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        try {
            Keypad* keypad = firstOf<Keypad>(sim);
            if (!keypad) return std::string("the board has no keypad\n");
            keypad->tap(label);
        } catch (const std::invalid_argument&) {
            return "no key '" + shown(rest) + "' on the keypad (0-9, A-D, * and #)\n";
        }
        return boardStatus(sim);
    }
    if (!isStep(sim, verb)) return std::nullopt;
    try {
        const Scenario step = parseScenario(std::string(command), "monitor", sim.devices());
        const Step& only = step.steps.at(0);
        // Only the action's start is called here, so a step that lasts or waits would be left half
        // done. It is refused before anything changes on the board.
        if (only.kind != Step::Kind::Act || only.duration.time != Time{})
            return std::string("only a step that acts at once: press and release apart, without 'for'\n");
        only.action.start();
    } catch (const ScenarioError& e) {
        // "monitor:1: message": the line number means nothing here.
        const std::string message = e.what();
        const std::size_t at = message.find(": ");
        // Cuts after the first colon that a space follows: in "monitor:1: bad pin" that is at
        // position 9, which leaves "bad pin".
        return (at == std::string::npos ? message : message.substr(at + 2)) + "\n";
    }
    return boardStatus(sim);
}

}  // namespace

debug::SimulationTarget::MonitorCommands boardMonitorCommands(Simulation& simulation) {
    // The help text is made once, now, from the devices present. The command function keeps a
    // reference, so the simulation must outlive it.
    return {help(simulation), [&simulation](std::string_view command) { return run(simulation, command); }};
}

}  // namespace sim::front
