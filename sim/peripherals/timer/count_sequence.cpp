#include "sim/peripherals/timer/count_sequence.h"

namespace sim {

TimerTicks CountSequence::firstTimeout() const {
    if (atTimeout) return 0;
    if (!up) return start;
    if (start <= top) return top - start;
    return TimerTicks{mask - start} + 1 + top;  // on to the end of the width, then from 0
}

std::uint64_t CountSequence::valueAt(TimerTicks tick) const {
    const TimerTicks first = firstTimeout();
    if (tick <= first) {
        if (atTimeout) return start;
        if (!up) return static_cast<std::uint64_t>(start - tick);
        return static_cast<std::uint64_t>((start + tick) & mask);
    }
    if (!periodic) return reloadValue();
    // Step j of a turn, 1 (the reload) to top + 1 (the next time-out).
    const TimerTicks turn = TimerTicks{top} + 1;
    const std::uint64_t step = static_cast<std::uint64_t>((tick - first - 1) % turn);
    return up ? step : top - step;
}

std::optional<TimerTicks> CountSequence::nextTick(std::uint64_t value, TimerTicks from) const {
    // Before the first time-out.
    std::optional<TimerTicks> early;
    if (atTimeout) {
        if (value == start) early = 0;
    } else if (!up) {
        if (value <= start) early = start - value;
    } else if (start <= top) {
        if (value >= start && value <= top) early = value - start;
    } else if (value >= start) {
        early = value - start;
    } else if (value <= top) {
        early = TimerTicks{mask - start} + 1 + value;
    }
    if (early && *early >= from) return early;
    if (value > top || !periodic) return std::nullopt;
    // In every turn after the first time-out, `value` comes at the same step.
    const TimerTicks first = firstTimeout();
    const TimerTicks turn = TimerTicks{top} + 1;
    const TimerTicks at = first + (up ? TimerTicks{value} + 1 : TimerTicks{top - value} + 1);
    if (from <= at) return at;
    return at + (from - at + turn - 1) / turn * turn;
}

}  // namespace sim
