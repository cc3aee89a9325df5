/*
 * Turns level changes on one net into a lit state, a perceived brightness and counts of switching.
 * update() runs on each net change and feeds both the counters and seen_; the state, the status
 * line and the expectations read from these. Expectations are parsed once into closures that are
 * checked later.
 */
#include "sim/devices/led/led.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "sim/input/lower_case.h"
#include "sim/input/user_text.h"

namespace sim {

namespace {

constexpr double kPercent = 100;
constexpr double kBrightnessDigits = 1000;  // brightness in the state to 0.1 %

// ANSI background colour of each of the LED's colours.
int ansiColour(const std::string& colour) {
    // Added to "\033[4" these make a background code, so red gives 41. White, like any name not
    // listed, gets 7.
    if (colour == "red") return 1;
    if (colour == "green") return 2;
    if (colour == "yellow") return 3;
    if (colour == "blue") return 4;
    return 7;
}

// "40%" as 0.4.
double percentNamed(std::string_view word) {
    double value = 0;
    const char* end = word.data() + word.size();
    const auto [at, error] = std::from_chars(word.data(), end, value);
    // at + 1 == end is tested before *at is read, so "40", where at is already the end, is refused
    // without reading past the word.
    if (error != std::errc{} || at + 1 != end || *at != '%' || value < 0 || value > kPercent)
        throw std::invalid_argument("a brightness is a range of percentages such as 40%..60%, not '" + shown(word) +
                                    "'");
    return value / kPercent;
}

std::string percent(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.0f%%", share * kPercent);
    return text;
}

}  // namespace

// seen_ starts from litNow(), which reads signal_ and activeLow_, so both must stay declared
// before it.
Led::Led(std::string name, const Clock& clock, Terminal& signal, bool activeLow, std::string colour)
    : Device(std::move(name)),
      signal_(signal),
      activeLow_(activeLow),
      colour_(std::move(colour)),
      word_(lowerCase(this->name())),
      seen_(clock, litNow()) {
    net_ = signal_.net().changed.subscribe([this](const Net::Change&) { update(); });
}

bool Led::litNow() const {
    const Level level = signal_.net().level();
    // Any level other than the active one counts as dark.
    return level == (activeLow_ ? Level::Low : Level::High);
}

void Led::update() {
    const bool now = litNow();
    // A net can report a change that leaves the LED as it was; such a change must not raise a
    // counter.
    if (now == lit()) return;
    ++(now ? turnedOn_ : turnedOff_);
    seen_.set(now);
}

void Led::writeState(json::Object& state) const {
    json::Object me;
    me.add("lit", lit()).add("brightness", std::round(brightness() * kBrightnessDigits) / kBrightnessDigits);
    state.raw(word_, me.str());
}

std::string Led::status(bool colour) const {
    const double shown = brightness();
    // The threshold decides between a figure and "off": lit for 0.2 ms of 20 is 1 %, below the 2 %
    // share, and reads "off".
    const bool seen = seen_.seenLit();
    std::string text = name() + " ";
    if (colour && seen)
        text += "\033[4" + std::to_string(ansiColour(colour_)) + "m  \033[0m ";
    else if (colour)
        text += "[] ";
    return text + (seen ? percent(shown) : "off");
}

std::optional<DeviceExpectation> Led::parseExpectation(std::string_view what, StepWords& words) {
    if (what != word_) return std::nullopt;
    const std::string how = words.word("on, off or brightness");
    if (how == "on" || how == "off") {
        const bool on = how == "on";
        return DeviceExpectation{
            name() + " " + how,
            [this, on] {
                // Lit (or dark) now counts, and so does a moment of it between two checks.
                return [this, on, from = on ? turnedOn_ : turnedOff_] {
                    return lit() == on || (on ? turnedOn_ : turnedOff_) > from;
                };
            },
            [this] { return std::string(", it is ") + (lit() ? "on" : "off"); },
        };
    }
    if (how != "brightness")
        throw std::invalid_argument("cannot expect " + name() + " '" + shown(how) + "' (on, off or brightness)");
    const std::string range = words.token("a range of percentages such as 40%..60%");
    // In "40%..60%" the dots are at 3, so the halves are "40%" and "60%".
    const std::size_t dots = range.find("..");
    if (dots == std::string::npos)
        throw std::invalid_argument("a brightness is a range of percentages such as 40%..60%, not '" + shown(range) +
                                    "'");
    const double low = percentNamed(std::string_view(range).substr(0, dots));
    const double high = percentNamed(std::string_view(range).substr(dots + 2));
    // Equal ends are allowed, and the comparison below includes both.
    if (low > high) throw std::invalid_argument("the range " + shown(range) + " runs backwards");
    return DeviceExpectation{
        name() + " at a brightness of " + range,
        [this, low, high] { return [this, low, high] { return brightness() >= low && brightness() <= high; }; },
        [this] { return ", it is at " + percent(brightness()); },
    };
}

}  // namespace sim
