/*
 * Tells what temperature a pixel sees and turns text into a temperature within the sensor's range.
 */
#include "sim/devices/mlx90640/scene.h"

#include <charconv>
#include <cmath>

namespace sim::mlx90640 {

double Scene::objectTemperature(unsigned row, unsigned column) const {
    // Both sides become double before subtracting, so row 10 against centre 12 gives -2 instead of
    // wrapping around as unsigned.
    const double dr = static_cast<double>(row) - hotspot.row, dc = static_cast<double>(column) - hotspot.column;
    return std::hypot(dr, dc) <= hotspot.radius ? hotspot.celsius : ambient;
}

std::optional<double> parseCelsius(std::string_view text) {
    if (!text.empty() && (text.back() == 'C' || text.back() == 'c')) text.remove_suffix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // The negated test also refuses NaN, which from_chars can parse and which fails both
    // comparisons.
    if (!(value >= kLowestCelsius && value <= kHighestCelsius)) return std::nullopt;
    return value;
}

}  // namespace sim::mlx90640
