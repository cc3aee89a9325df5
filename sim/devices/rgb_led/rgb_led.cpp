#include "sim/devices/rgb_led/rgb_led.h"

namespace sim {

namespace {

constexpr std::array<std::string_view, RgbLed::kColours> kNames{"off", "green",  "blue",    "cyan",
                                                                "red", "yellow", "magenta", "white"};

}  // namespace

RgbLed::RgbLed(std::string name, Terminal& red, Terminal& blue, Terminal& green)
    : Device(std::move(name)), red_(red), blue_(blue), green_(green), history_{{0, colourNow()}} {
    const auto follow = [this](const Net::Change& change) { update(change.at); };
    nets_ = {red_.net().changed.subscribe(follow), blue_.net().changed.subscribe(follow),
             green_.net().changed.subscribe(follow)};
}

int RgbLed::colourNow() const {
    return (red_.high() ? kRed : 0) | (blue_.high() ? kBlue : 0) | (green_.high() ? kGreen : 0);
}

void RgbLed::update(Cycles at) {
    const int now = colourNow();
    if (now != colour()) history_.push_back({at, now});
}

std::string_view RgbLed::colourName(int code) {
    return code >= 0 && code < kColours ? kNames[static_cast<std::size_t>(code)] : "?";
}

}  // namespace sim
