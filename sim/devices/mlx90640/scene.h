#pragma once
// What the sensor looks at: a background at the ambient temperature, which is also the sensor's
// own, and one hot spot, a disc of pixels at a temperature of its own (colder than the ambient
// too, if set so).
#include <optional>
#include <string_view>

namespace sim::mlx90640 {

struct HotSpot {
    unsigned row = 12;  // centre pixel
    unsigned column = 16;
    double celsius = 35.0;
    double radius = 4.0;  // in pixels: the pixels whose centre lies within it
};

struct Scene {
    double ambient = 25.0;  // degrees Celsius
    HotSpot hotspot;

    // The object temperature the pixel at (row, column) sees, in degrees Celsius.
    double objectTemperature(unsigned row, unsigned column) const;
};

inline constexpr double kLowestCelsius = -40.0;  // the sensor's range
inline constexpr double kHighestCelsius = 300.0;

// "45C", "-5.5C", "25" (Celsius either way); nullopt for anything else or beyond the sensor's range.
std::optional<double> parseCelsius(std::string_view text);

}  // namespace sim::mlx90640
