#include "sim/devices/rgb_led/rgb_led.h"

#include <array>

namespace sim {

namespace {

constexpr std::array<std::string_view, RgbLed::kColours> kNames{"off", "green",  "blue",    "cyan",
                                                                "red", "yellow", "magenta", "white"};

}  // namespace

RgbLed::RgbLed(GpioPort& portF) {
    history_.front().colour = colourOf(portF.levels());
    levels_ = portF.levelChanged.subscribe([this](const GpioPort::LevelChange& change) {
        const int now = colourOf(change.after);
        if (now != colour()) history_.push_back({change.at, now});
    });
}

int RgbLed::colourOf(std::uint8_t levels) {
    return (levels & LED_RED ? COLOUR_RED : 0) | (levels & LED_BLUE ? COLOUR_BLUE : 0) |
           (levels & LED_GREEN ? COLOUR_GREEN : 0);
}

std::string_view RgbLed::colourName(int code) {
    return code >= 0 && code < kColours ? kNames[static_cast<std::size_t>(code)] : "?";
}

}  // namespace sim
