/*
 * Holds a net at a voltage that can be changed by a direct call, a scenario step or an interactive
 * key. The step and the key check the range themselves to give their own messages, then go through
 * set(), which checks again, stores the value and holds the net. State and status report the
 * stored value.
 */
#include "sim/devices/voltage_source/voltage_source.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "sim/input/lower_case.h"
#include "sim/input/quantity.h"
#include "sim/input/user_text.h"

namespace sim {

namespace {

// NaN fails both comparisons and so counts as out of range.
bool inRange(double volts) { return volts >= 0 && volts <= kSupplyVolts; }

std::string voltsText(double volts) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3gV", volts);
    return text;
}

}  // namespace

VoltageSource::VoltageSource(std::string name, Terminal& output, char key)
    : Device(std::move(name)), output_(output), key_(key), word_(lowerCase(this->name())) {
    // The net is held at 0 V from construction on, not left undriven.
    output_.hold(volts_);
}

void VoltageSource::set(double volts) {
    if (!inRange(volts)) throw std::invalid_argument(name() + " gives 0V to 3.3V, not " + voltsText(volts));
    volts_ = volts;
    output_.hold(volts_);
}

void VoltageSource::writeState(json::Object& state) const {
    json::Object me;
    me.add("type", "voltage_source").add("volts", volts_);
    state.raw(word_, me.str());
}

std::string VoltageSource::status(bool) const { return name() + " " + voltsText(volts_); }

std::optional<DeviceAction> VoltageSource::parseAction(std::string_view verb, StepWords& words) {
    // Only peeks until verb, keyword and name all match, so a step for another device keeps its
    // words.
    if (verb != "set" || words.peek() != "voltage" || words.peekAhead(1) != word_) return std::nullopt;
    words.word("voltage");
    words.word("a voltage source");
    const std::string word = words.word("a voltage such as 1.2V");
    const auto volts = parseVolts(word);
    if (!volts || !inRange(*volts)) throw std::invalid_argument("not a voltage: '" + shown(word) + "' (0V to 3.3V)");
    // Held `for DURATION`, it goes back to what it gave when the step began.
    auto before = std::make_shared<double>(volts_);
    // The voltage is recorded when the step runs, not when it is parsed, and both callbacks share
    // it: a source at 0.5 V set to 1.2 V returns to 0.5 V.
    return DeviceAction{[this, to = *volts, before] {
                            *before = volts_;
                            set(to);
                        },
                        [this, before] { set(*before); }};
}

std::vector<DeviceKey> VoltageSource::keys() {
    return {
        {key_, std::string(1, key_) + " " + name() + " VOLTS", DeviceKey::Takes::Line, [this](const std::string& line) {
             const auto volts = parseVolts(line);
             // A bad line is answered with a message and leaves the voltage unchanged, where a
             // scenario step throws.
             if (!volts || !inRange(*volts)) return name() + ": a voltage from 0V to 3.3V, e.g. 1.2V";
             set(*volts);
             return name() + " at " + voltsText(volts_);
         }}};
}

}  // namespace sim
