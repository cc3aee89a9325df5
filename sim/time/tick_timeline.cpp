#include "sim/time/tick_timeline.h"

namespace sim {

std::uint64_t TickTimeline::tickFrom(Time t) const {
    const Piece& p = pieceAt(t);
    if (t <= p.start) return p.first;
    if (p.period == Time::never()) return p.first + 1;
    const Time since = t - p.start;
    return p.first + since / p.period + (since % p.period != Time{} ? 1 : 0);
}

bool TickTimeline::setPeriod(Time now, Time period) {
    if (hasNext() && next_.start <= now) {
        current_ = next_;
        next_ = {Time::never(), kNoTick, Time::never()};
    }
    if (hasNext()) {
        // A change already waits for the edge under way: this one takes effect there instead.
        if (next_.period == period) return false;
        if (period == current_.period)
            next_ = {Time::never(), kNoTick, Time::never()};
        else
            next_.period = period;
        return true;
    }
    if (period == current_.period) return false;
    if (current_.period == Time::never()) {
        // A stopped clock starts again: its last tick begins now.
        current_ = {now, current_.first, period};
        return true;
    }
    const std::uint64_t edge = tickFrom(now);
    const Time at = timeOf(edge);
    if (at <= now)
        current_ = {at, edge, period};
    else
        next_ = {at, edge, period};
    return true;
}

}  // namespace sim
