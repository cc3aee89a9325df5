#include "sim/frontends/duration.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace sim::front {

namespace {

struct Unit {
    std::string_view suffix;
    double cycles;
};

constexpr std::array<Unit, 4> kUnits{{
    {"ms", kSystemClockHz / 1e3},
    {"us", kSystemClockHz / 1e6},
    {"ns", kSystemClockHz / 1e9},
    {"s", static_cast<double>(kSystemClockHz)},
}};

// Far beyond any run, and small enough that the cycle count stays exact in a double.
constexpr double kLongestSeconds = 1e6;

}  // namespace

Cycles parseDuration(std::string_view text) {
    const auto bad = [&](const char* why) {
        return std::invalid_argument("bad duration '" + std::string(text) + "': " + why);
    };
    for (const Unit& unit : kUnits) {
        if (text.size() <= unit.suffix.size() || !text.ends_with(unit.suffix)) continue;
        const std::string_view number = text.substr(0, text.size() - unit.suffix.size());
        if (!number.empty() && (number.front() == '+' || number.front() == '-'))
            throw bad("expected a number without a sign");
        double value = 0;
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::fixed);
        // from_chars also takes "inf" and "nan", which are no numbers of seconds.
        if (error != std::errc{} || end != number.data() + number.size() || !std::isfinite(value))
            throw bad("expected a number before the unit");
        const double cycles = value * unit.cycles;
        if (!std::isfinite(cycles) || cycles > kLongestSeconds * kSystemClockHz) throw bad("too long");
        return static_cast<Cycles>(std::llround(cycles));
    }
    throw bad("expected a number and a unit (s, ms, us or ns), e.g. 250ms");
}

std::string formatDuration(Cycles cycles) {
    for (const Cycles unit : {kSystemClockHz, milliseconds(1), microseconds(1)}) {
        if (cycles % unit == 0 && cycles != 0)
            return std::to_string(cycles / unit) + (unit == kSystemClockHz    ? "s"
                                                    : unit == milliseconds(1) ? "ms"
                                                                              : "us");
    }
    return std::to_string(cycles) + " cycles";
}

}  // namespace sim::front
