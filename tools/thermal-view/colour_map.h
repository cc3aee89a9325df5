#pragma once
// Words to colours for a heatmap: the frame's range mapped onto a dark-to-bright scale (black,
// blue, purple, orange, yellow, white), so that hotter pixels look brighter.
#include <cstdint>

namespace thermal_view {

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// `value` within [low, high]; a frame whose words are all equal maps to the middle.
Rgb colourOf(double value, double low, double high);

}  // namespace thermal_view
