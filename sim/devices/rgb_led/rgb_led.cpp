#include "devices/rgb_led/rgb_led.h"

#include <array>

namespace sim {

namespace {

constexpr unsigned kRedPin = 1;
constexpr unsigned kBluePin = 2;
constexpr unsigned kGreenPin = 3;
constexpr int kRed = 4;
constexpr int kBlue = 2;
constexpr int kGreen = 1;

constexpr std::array<std::string_view, RgbLed::kColours> kNames{"off", "green",  "blue",    "cyan",
                                                                 "red", "yellow", "magenta", "white"};

constexpr bool high(std::uint8_t levels, unsigned pin) { return (levels >> pin) & 1u; }

}  // namespace

RgbLed::RgbLed(GpioPort& portF) {
    history_.front().colour = colourOf(portF.levels());
    portF.onLevelChange([this, &portF](std::uint8_t, std::uint8_t after) {
        const int now = colourOf(after);
        if (now != colour()) history_.push_back({portF.clock().now(), now});
    });
}

int RgbLed::colourOf(std::uint8_t levels) {
    return (high(levels, kRedPin) ? kRed : 0) | (high(levels, kBluePin) ? kBlue : 0) |
           (high(levels, kGreenPin) ? kGreen : 0);
}

std::string_view RgbLed::colourName(int code) {
    return code >= 0 && code < kColours ? kNames[static_cast<std::size_t>(code)] : "?";
}

}  // namespace sim
