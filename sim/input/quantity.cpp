/*
 * Turns a word with an optional unit into a number: the unit is cut off, and the rest must be a
 * finite number to its last character, or the result is nullopt. No range is imposed, so "140%"
 * gives 140.
 */
#include "sim/input/quantity.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace sim {

namespace {

constexpr double kMilli = 1e-3;

// `unit` must be given in lower case, since only the word's letters are lowered.
bool endsWith(std::string_view word, std::string_view unit) {
    if (word.size() < unit.size()) return false;
    const std::string_view tail = word.substr(word.size() - unit.size());
    for (std::size_t i = 0; i < unit.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != unit[i]) return false;
    return true;
}

// The whole of `text` as a finite number.
std::optional<double> number(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts "inf" and "nan", hence the isfinite test.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> parsePercent(std::string_view word) {
    if (endsWith(word, "%")) word.remove_suffix(1);
    return number(word);
}

std::optional<double> parseVolts(std::string_view word) {
    // Tested before "v", which "1200mV" ends with too; 1200 becomes 1.2.
    if (endsWith(word, "mv")) {
        const auto millivolts = number(word.substr(0, word.size() - 2));
        if (millivolts) return *millivolts * kMilli;
        return std::nullopt;
    }
    if (endsWith(word, "v")) word.remove_suffix(1);
    return number(word);
}

}  // namespace sim
