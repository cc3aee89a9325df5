#pragma once
// The board's RGB LED on Port F: PF1 red, PF2 blue, PF3 green, each lit while its pin is high.
#include <string_view>
#include <vector>

#include "board/led.h"
#include "sim/peripherals/gpio/gpio_port.h"
#include "sim/time/clock.h"

namespace sim {

class RgbLed {
public:
    // Colour codes as the firmware numbers them: red 4, blue 2 and green 1 added up (0 off,
    // 1 green, 2 blue, 3 cyan, 4 red, 5 yellow, 6 magenta, 7 white).
    static constexpr int kColours = COLOUR_COUNT;

    struct Change {
        Cycles at;
        int colour;
        bool operator==(const Change&) const = default;
    };

    explicit RgbLed(GpioPort& portF);
    RgbLed(const RgbLed&) = delete;
    RgbLed& operator=(const RgbLed&) = delete;

    int colour() const { return history_.back().colour; }
    static std::string_view colourName(int code);  // "off", "green", ... "white"; "?" out of range
    static int colourOf(std::uint8_t portLevels);

    // Every colour the LED has shown with the time it came on; starts with {0, 0}.
    const std::vector<Change>& history() const { return history_; }

private:
    std::vector<Change> history_{{0, 0}};
    Subscription levels_;
};

}  // namespace sim
