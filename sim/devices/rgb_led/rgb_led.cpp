/*
 * Follows three diode terminals and combines them into one colour code. Each net change runs
 * update(), which appends to a timed history when the code differs and passes every diode's state
 * to its own `seen` tracker. Scenario expectations search the history, while the status line shows
 * the colour from the trackers; the state reports both.
 */
#include "sim/devices/rgb_led/rgb_led.h"

#include <algorithm>
#include <stdexcept>

#include "sim/input/user_text.h"

namespace sim {

namespace {

// Indexed by colour code, the diodes' bits ORed together: cyan at 3 is green 1 | blue 2, and
// yellow at 5 is red 4 | green 1. Reordering the names would break both printing and parsing.
constexpr std::array<std::string_view, RgbLed::kColours> kNames{"off", "green",  "blue",    "cyan",
                                                                "red", "yellow", "magenta", "white"};

}  // namespace

RgbLed::RgbLed(std::string name, Clock& clock, Terminal& red, Terminal& blue, Terminal& green)
    : Device(std::move(name)),
      red_(red),
      blue_(blue),
      green_(green),
      history_{{Time{}, colourNow()}},
      diodes_{{{kRed, {clock, red.high()}}, {kBlue, {clock, blue.high()}}, {kGreen, {clock, green.high()}}}} {
    const auto follow = [this](const Net::Change& change) { update(change.at); };
    nets_ = {red_.net().changed.subscribe(follow), blue_.net().changed.subscribe(follow),
             green_.net().changed.subscribe(follow)};
}

// The constructor calls this while filling history_, so the three terminals must be initialised
// before it.
int RgbLed::colourNow() const {
    return (red_.high() ? kRed : 0) | (blue_.high() ? kBlue : 0) | (green_.high() ? kGreen : 0);
}

void RgbLed::update(Time at) {
    const int now = colourNow();
    // A change that leaves the code as it was adds no entry, so the last entry's time is when the
    // present colour began.
    if (now != colour()) history_.push_back({at, now});
    for (Diode& d : diodes_) d.seen.set(now & d.bit);
}

// Works diode by diode: red and green both reported lit read as yellow, even if the history has no
// yellow entry.
int RgbLed::seenColour() const {
    int seen = 0;
    for (const Diode& d : diodes_)
        if (d.seen.seenLit()) seen |= d.bit;
    return seen;
}

bool RgbLed::shownSince(std::size_t from, int colour) const {
    // `from` is held to the last entry, so an index past the end still tests the present colour.
    // This needs a history that is never empty, which the constructor's first entry provides. With
    // `from` 2 and a fourth entry added since, entries 2 and 3 are searched.
    return std::any_of(history_.begin() + static_cast<std::ptrdiff_t>(std::min(from, history_.size() - 1)),
                       history_.end(), [colour](const Change& c) { return c.colour == colour; });
}

void RgbLed::writeState(json::Object& state) const {
    json::Object led;
    led.add("code", colour()).add("name", colourName(colour())).add("seen", colourName(seenColour()));
    state.raw("led", led.str());
}

std::string RgbLed::status(bool colour) const {
    const int code = seenColour();
    // ANSI colour index: bit 0 red, bit 1 green, bit 2 blue.
    const int ansi = (code & kRed ? 1 : 0) | (code & kGreen ? 2 : 0) | (code & kBlue ? 4 : 0);
    std::string text = "LED ";
    // The 4 before the index selects a background colour: magenta is 1 + 4 = 5, so four spaces are
    // painted with code 45. An LED that is off gets empty brackets of the same width.
    if (colour && code)
        text += "\033[4" + std::to_string(ansi) + "m    \033[0m ";
    else if (colour)
        text += "[  ] ";
    return text + std::string(colourName(code));
}

std::optional<DeviceExpectation> RgbLed::parseExpectation(std::string_view what, StepWords& words) {
    if (what != "led") return std::nullopt;
    const std::string name = words.word("an LED colour");
    int code = 0;
    while (code < kColours && colourName(code) != name) ++code;
    // The search ran through all the codes without finding the name.
    if (code == kColours)
        throw std::invalid_argument("unknown LED colour '" + shown(name) +
                                    "' (off, green, blue, cyan, red, yellow, magenta or white)");
    return DeviceExpectation{
        "the LED " + name,
        [this, code] {
            // The colour showing now counts, and so does one shown only between two checks.
            return [this, code, from = history_.size() - 1] { return shownSince(from, code); };
        },
        [this] { return ", it shows " + std::string(colourName(colour())); },
        [this] { return std::optional<Time>(history_.back().at); },
    };
}

std::string_view RgbLed::colourName(int code) {
    // A code outside the table gives "?" instead of reading past it.
    return code >= 0 && code < kColours ? kNames[static_cast<std::size_t>(code)] : "?";
}

}  // namespace sim
