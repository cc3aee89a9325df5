#pragma once
// The values a timer's counter takes, tick by tick, from where it last started: counting down to 0
// and reloading `top`, or up to `top` and reloading 0, once (one-shot) or for ever (periodic).
// Reaching 0 (down) or `top` (up) is the time-out; the reload comes at the next tick, so a
// periodic counter times out every top + 1 ticks. An up-count started above `top` runs on to the
// end of the counter's width, wraps to 0 and times out at `top`. Ticks count from the start and
// can go past 64 bits (a 64-bit load with a prescaler), hence the wide type.
#include <cstdint>
#include <optional>

namespace sim {

using TimerTicks = unsigned __int128;

struct CountSequence {
    std::uint64_t start = 0;  // the value at tick 0
    std::uint64_t top = 0;
    std::uint64_t mask = ~std::uint64_t{0};  // the counter's width, all ones
    bool up = false;
    bool periodic = true;
    // The start is a time-out that has just happened: tick 1 is the reload, whatever the start.
    bool atTimeout = false;

    std::uint64_t timeoutValue() const { return up ? top : 0; }
    std::uint64_t reloadValue() const { return up ? 0 : top; }
    // Ticks from the start to the first time-out.
    TimerTicks firstTimeout() const;
    // The value at a tick; a one-shot count holds its reload value after its time-out.
    std::uint64_t valueAt(TimerTicks tick) const;
    // The first tick at or after `from` at which the value is `value`; none if it never is again.
    std::optional<TimerTicks> nextTick(std::uint64_t value, TimerTicks from) const;
    std::optional<TimerTicks> nextTimeout(TimerTicks from) const { return nextTick(timeoutValue(), from); }
};

}  // namespace sim
