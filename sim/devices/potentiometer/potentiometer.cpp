/*
 * Turns a position in percent into a voltage held on the wiper's net. Scenario steps and the
 * interactive key both parse and range-check their input, then go through turn(), which stores the
 * position and updates the net together so that the two agree. The lower-cased name picks out
 * which potentiometer a step means and is also its key in the state.
 */
#include "sim/devices/potentiometer/potentiometer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "sim/input/lower_case.h"
#include "sim/input/quantity.h"
#include "sim/input/user_text.h"

namespace sim {

namespace {

constexpr double kPercent = 100;

double positionOf(const std::string& word) {
    const auto percent = parsePercent(word);
    if (!percent || *percent < Potentiometer::kLowest || *percent > Potentiometer::kHighest)
        throw std::invalid_argument("not a position: '" + shown(word) + "' (0% to 100%)");
    return *percent;
}

std::string percentText(double percent) {
    char text[16];
    std::snprintf(text, sizeof text, "%g%%", percent);
    return text;
}

}  // namespace

Potentiometer::Potentiometer(std::string name, Terminal& wiper, char key)
    : Device(std::move(name)), wiper_(wiper), key_(key), word_(lowerCase(this->name())) {
    // Puts the starting position, 0%, on the net at once, so it is held at 0 V before the first
    // turn.
    wiper_.hold(volts());
}

void Potentiometer::turn(double percent) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(percent >= kLowest && percent <= kHighest))
        throw std::invalid_argument(name() + " turns from 0% to 100%, not " + percentText(percent));
    position_ = percent;
    wiper_.hold(volts());
}

// At 40% of a 3.3 V supply this gives 40 / 100 x 3.3 = 1.32 V.
double Potentiometer::volts() const { return position_ / kPercent * kSupplyVolts; }

void Potentiometer::writeState(json::Object& state) const {
    json::Object me;
    me.add("type", "potentiometer").add("position_percent", position_).add("volts", volts());
    state.raw(word_, me.str());
}

std::string Potentiometer::status(bool) const { return name() + " " + percentText(position_); }

std::optional<DeviceAction> Potentiometer::parseAction(std::string_view verb, StepWords& words) {
    // Only peeks at the name: a step meant for another device keeps all its words.
    if (verb != "turn" || words.peek() != word_) return std::nullopt;
    words.word("a potentiometer");
    const double to = positionOf(words.word("a position such as 40%"));
    // Held `for DURATION`, it goes back to where it was when the step began.
    auto before = std::make_shared<double>(position_);
    // The position is taken when the step runs, not when it is parsed. If earlier steps have
    // turned it to 70% by then, it goes back to 70%. Both functions share the one value through
    // the pointer.
    return DeviceAction{[this, to, before] {
                            *before = position_;
                            turn(to);
                        },
                        [this, before] { turn(*before); }};
}

std::vector<DeviceKey> Potentiometer::keys() {
    return {{key_, std::string(1, key_) + " " + name() + " PERCENT", DeviceKey::Takes::Line,
             [this](const std::string& line) {
                 const auto percent = parsePercent(line);
                 if (!percent || *percent < kLowest || *percent > kHighest)
                     return name() + ": a position from 0% to 100%, e.g. 40%";
                 turn(*percent);
                 return name() + " at " + percentText(position_);
             }}};
}

}  // namespace sim
