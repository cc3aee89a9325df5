#pragma once
// The edges of a clock on simulated time: tick 0 at the start, then an edge every period. A
// change of rate takes effect at the clock's next edge (the tick under way ends at the old
// period, as a glitch-free clock switch does), and from that edge the ticks follow the new
// period. A clock that stops keeps its last edge; when it runs again, that tick begins anew.
// The ticks at a time are the edges at or before it.
#include <cstdint>
#include <limits>

#include "sim/time/time.h"

namespace sim {

class TickTimeline {
public:
    explicit TickTimeline(Time period, Time start = {}) : current_{start, 0, period} {}

    // The last edge at or before `t`, and the first at or after it.
    std::uint64_t ticksAt(Time t) const {
        const Piece& p = pieceAt(t);
        if (t <= p.start || p.period == Time::never()) return p.first;
        return p.first + (t - p.start) / p.period;
    }
    std::uint64_t tickFrom(Time t) const;
    // When edge `tick` comes; Time::never() for one beyond where the clock has stopped, or past
    // the last moment Time holds.
    Time timeOf(std::uint64_t tick) const {
        const Piece& p = pieceOf(tick);
        if (tick <= p.first) return p.start;
        if (p.period == Time::never()) return Time::never();
        return edge(p, tick);
    }
    // Edge `tick`, or the last edge before the clock stops if that comes first: its time, and
    // the ticks at that time.
    struct Edge {
        Time at;
        std::uint64_t tick;
    };
    Edge reachable(std::uint64_t tick) const {
        const Piece& p = pieceOf(tick);
        if (tick <= p.first || p.period == Time::never()) return {p.start, p.first};
        return {edge(p, tick), tick};
    }
    // The ticks at timeOf(`tick`) are `tick`: it is not before the rate it runs at now began.
    bool keeps(std::uint64_t tick) const { return tick >= pieceOf(tick).first; }

    // The period as last set, and whether it is that of a clock that has stopped.
    Time period() const { return hasNext() ? next_.period : current_.period; }
    bool stopped() const { return period() == Time::never(); }

    // A new period from the edge at or after `now` (Time::never(): the clock stops there). Times
    // before `now` are not asked of it again. False when the period was that already.
    bool setPeriod(Time now, Time period);

private:
    // From `start` on, tick `first` and then one every `period`.
    struct Piece {
        Time start;
        std::uint64_t first;
        Time period;
    };
    static constexpr std::uint64_t kNoTick = std::numeric_limits<std::uint64_t>::max();

    bool hasNext() const { return next_.first != kNoTick; }
    const Piece& pieceAt(Time t) const { return hasNext() && t >= next_.start ? next_ : current_; }
    // No tick reaches kNoTick, so without a next piece every tick is the current one's.
    const Piece& pieceOf(std::uint64_t tick) const { return tick >= next_.first ? next_ : current_; }
    // Edge `tick` of running piece `p` (tick > p.first), Time::never() past what Time holds.
    static Time edge(const Piece& p, std::uint64_t tick) {
        std::uint64_t since = 0, at = 0;
        if (__builtin_mul_overflow(p.period.picoseconds(), tick - p.first, &since) ||
            __builtin_add_overflow(p.start.picoseconds(), since, &at))
            return Time::never();
        return Time::fromPicoseconds(at);
    }

    Piece current_;
    // The piece that takes over at its start, a change of rate waiting for the edge it takes
    // effect at; none while its first tick is kNoTick.
    Piece next_{Time::never(), kNoTick, Time::never()};
};

}  // namespace sim
