#include "tools/thermal-view/colour_map.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace thermal_view {

namespace {

// Each stop brighter to the eye than the one before, so brightness grows with the word.
constexpr std::array<Rgb, 6> kStops{{
    {0, 0, 0},
    {20, 0, 120},
    {150, 0, 150},
    {230, 60, 20},
    {255, 200, 0},
    {255, 255, 255},
}};

std::uint8_t mix(std::uint8_t a, std::uint8_t b, double t) {
    return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
}

}  // namespace

Rgb colourOf(double value, double low, double high) {
    const double t = high > low ? std::clamp((value - low) / (high - low), 0.0, 1.0) : 0.5;
    const double position = t * (kStops.size() - 1);
    const std::size_t i = std::min(static_cast<std::size_t>(position), kStops.size() - 2);
    const double f = position - static_cast<double>(i);
    const Rgb& a = kStops[i];
    const Rgb& b = kStops[i + 1];
    return {mix(a.r, b.r, f), mix(a.g, b.g, f), mix(a.b, b.b, f)};
}

}  // namespace thermal_view
