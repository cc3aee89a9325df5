/*
 * Converts between duration text and whole picoseconds with integers only, so nothing is rounded.
 * Parsing finds the unit by its suffix, checks the number's characters, then adds up whole part
 * and fraction; formatting picks a unit from the same table and writes digits until nothing is
 * left. The digit-by-digit steps rely on every unit being a power of ten.
 */
#include "sim/frontends/duration.h"

#include <array>
#include <stdexcept>

#include "sim/input/user_text.h"

namespace sim::front {

namespace {

struct Unit {
    std::string_view suffix;
    std::uint64_t picoseconds;
};

// Largest first.
constexpr std::array<Unit, 4> kUnits{{
    {"s", kPicosecondsPerSecond},
    {"ms", 1'000'000'000},
    {"us", 1'000'000},
    {"ns", 1'000},
}};

// The unit whose suffix ends the text, the longest one where several do ("ms" over "s").
const Unit* unitOf(std::string_view text) {
    const Unit* found = nullptr;
    // The text must be longer than the suffix, so a match leaves at least one character of number.
    // "ms" alone matches "s" instead, and its "m" is then refused as a number.
    for (const Unit& unit : kUnits)
        if (text.size() > unit.suffix.size() && text.ends_with(unit.suffix) &&
            (!found || unit.suffix.size() > found->suffix.size()))
            found = &unit;
    return found;
}

// Far beyond any run, and within the range of a picosecond count.
constexpr std::uint64_t kLongestSeconds = 1'000'000;
constexpr std::uint64_t kLongest = kLongestSeconds * kPicosecondsPerSecond;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Duration parseExactDuration(std::string_view text) {
    const auto bad = [&](const std::string& why) {
        return std::invalid_argument("bad duration '" + shown(text) + "': " + why);
    };
    const Unit* found = unitOf(text);
    if (!found) throw bad("expected a number and a unit (s, ms, us or ns), e.g. 250ms");
    const Unit& unit = *found;
    const std::string_view number = text.substr(0, text.size() - unit.suffix.size());
    if (number.front() == '+' || number.front() == '-') throw bad("expected a number without a sign");
    // Digits, at most one point, and at least one digit: 3, 2.5, .5, 1.
    const std::size_t point = number.find('.');
    const std::string_view whole = number.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "" : number.substr(point + 1);
    const auto digits = [](std::string_view s) {
        for (const char c : s)
            if (!isDigit(c)) return false;
        return true;
    };
    if (!digits(whole) || !digits(fraction) || whole.size() + fraction.size() == 0)
        throw bad("expected a number before the unit");

    std::uint64_t value = 0;
    for (const char c : whole) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, before the next multiplication could overflow.
        if (value > kLongest / unit.picoseconds) throw bad("too long");
    }
    value *= unit.picoseconds;
    // `place` is what the latest fraction digit is worth: for 2.5ms it drops to 100,000,000 and
    // adds five of those to 2,000,000,000.
    std::uint64_t place = unit.picoseconds;
    for (const char c : fraction) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Once `place` is down to 1, only zeros may follow: 1.5000ns passes, 1.0005ns does not.
        if (place % 10 != 0) {
            if (digit != 0) throw bad("finer than a picosecond");
            continue;
        }
        place /= 10;
        value += digit * place;
    }
    // Catches a fraction that goes past the limit, such as 1000000.5s, whose whole part passed.
    if (value > kLongest) throw bad("too long");
    return {picoseconds(value), std::string(text)};
}

Time parseDuration(std::string_view text) { return parseExactDuration(text).time; }

std::string formatTime(Time at) {
    const std::uint64_t picoseconds = at.picoseconds();
    if (picoseconds == 0) return "0s";
    // Below one nanosecond no unit is reached, so 500 picoseconds comes out as 0.5ns.
    const Unit* unit = &kUnits.back();
    for (const Unit& u : kUnits) {
        if (picoseconds >= u.picoseconds) {
            unit = &u;
            break;
        }
    }
    std::string text = std::to_string(picoseconds / unit->picoseconds);
    std::uint64_t rest = picoseconds % unit->picoseconds;
    if (rest != 0) {
        text += '.';
        // Stops once nothing is left, so no trailing zeros: 62,500 picoseconds leaves 500 after
        // the 62, and 500 / 100 gives the 5 of 62.5ns.
        for (std::uint64_t place = unit->picoseconds / 10; rest != 0; place /= 10) {
            text += static_cast<char>('0' + rest / place);
            rest %= place;
        }
    }
    return text + std::string(unit->suffix);
}

}  // namespace sim::front
