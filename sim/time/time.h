#pragma once
// Simulated time and processor cycles: two counts that must not be mixed up. Time is a moment
// or a span of simulated time in picoseconds, exact for every rate the clock tree gives (400 MHz
// / n is 2,500 x n ps, 16 MHz / n is 62,500 x n ps); Cycles counts processor cycles, whose
// length follows the system clock. Time is a type of its own, so that a count of cycles (or any
// other number) cannot stand for a time, nor a time for a count, without a conversion that says
// which: the units below for time, the Clock or a ClockDomain between time and a clock's ticks.
#include <compare>
#include <cstdint>
#include <iosfwd>
#include <limits>

namespace sim {

using Cycles = std::uint64_t;

inline constexpr std::uint64_t kPicosecondsPerSecond = 1'000'000'000'000;

class Time {
public:
    constexpr Time() = default;
    static constexpr Time fromPicoseconds(std::uint64_t ps) { return Time(ps); }
    // Later than any moment a run reaches: what a clock that has stopped never gets to.
    static constexpr Time never() { return Time(std::numeric_limits<std::uint64_t>::max()); }

    constexpr std::uint64_t picoseconds() const { return ps_; }

    constexpr Time& operator+=(Time t) {
        ps_ += t.ps_;
        return *this;
    }
    constexpr Time& operator-=(Time t) {
        ps_ -= t.ps_;
        return *this;
    }
    friend constexpr Time operator+(Time a, Time b) { return Time(a.ps_ + b.ps_); }
    friend constexpr Time operator-(Time a, Time b) { return Time(a.ps_ - b.ps_); }
    friend constexpr Time operator*(Time a, std::uint64_t n) { return Time(a.ps_ * n); }
    friend constexpr Time operator*(std::uint64_t n, Time a) { return Time(a.ps_ * n); }
    friend constexpr Time operator/(Time a, std::uint64_t n) { return Time(a.ps_ / n); }
    // How many whole spans of `b` fit in `a`, and what is left.
    friend constexpr std::uint64_t operator/(Time a, Time b) { return a.ps_ / b.ps_; }
    friend constexpr Time operator%(Time a, Time b) { return Time(a.ps_ % b.ps_); }
    friend constexpr auto operator<=>(Time, Time) = default;

private:
    constexpr explicit Time(std::uint64_t ps) : ps_(ps) {}
    std::uint64_t ps_ = 0;
};

constexpr Time picoseconds(std::uint64_t ps) { return Time::fromPicoseconds(ps); }
constexpr Time nanoseconds(std::uint64_t ns) { return picoseconds(ns * 1'000); }
constexpr Time microseconds(std::uint64_t us) { return picoseconds(us * 1'000'000); }
constexpr Time milliseconds(std::uint64_t ms) { return picoseconds(ms * 1'000'000'000); }
constexpr Time seconds(std::uint64_t s) { return picoseconds(s * kPicosecondsPerSecond); }

constexpr double toSeconds(Time t) {
    return static_cast<double>(t.picoseconds()) / static_cast<double>(kPicosecondsPerSecond);
}
// Whole nanoseconds, as a value change dump and the web page's logic strip count them.
constexpr std::uint64_t toNanoseconds(Time t) { return t.picoseconds() / 1'000; }
// The nearest picosecond to `s` seconds (not negative).
Time fromSeconds(double s);

// The period of a clock of `hz`, to the nearest picosecond: exact for the rates of the PLL and
// the oscillators divided (a 30 kHz or 32.768 kHz clock is off by less than a picosecond a tick);
// Time::never() for a clock that does not run.
constexpr Time periodOf(std::uint64_t hz) {
    return hz == 0 ? Time::never() : picoseconds((kPicosecondsPerSecond + hz / 2) / hz);
}

// For test messages: "62500ps".
std::ostream& operator<<(std::ostream& out, Time t);

}  // namespace sim
