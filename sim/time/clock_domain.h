#pragma once
// The ticks of a clock a block runs from, counted on simulated time. Simulated time counts
// system clock cycles, so a block on the system clock ticks once a cycle and one on another
// clock (the precision oscillator) at that clock's rate over the system clock's. Both rates
// come from the chip's clock tree; when either changes, the count keeps its place (and the
// fraction of a tick under way) and goes on at the new ratio, and the block hears of it to
// reschedule what it waits for.
#include <cstdint>

#include "sim/events/signal.h"
#include "sim/time/clock.h"
#include "sim/time/clock_signal.h"

namespace sim {

class ClockDomain {
public:
    // `system` is the clock simulated time counts; `source` may be the same.
    ClockDomain(Clock& clock, ClockSignal& source, ClockSignal& system);
    ClockDomain(const ClockDomain&) = delete;
    ClockDomain& operator=(const ClockDomain&) = delete;

    // Ticks since construction, at the current time.
    std::uint64_t ticks() const { return ticksAt(clock_.now()); }
    std::uint64_t ticksAt(Cycles cycle) const;
    // The first cycle at which ticks() reaches `tick`; kNever past what the clock can hold.
    Cycles cycleOf(std::uint64_t tick) const;
    static constexpr Cycles kNever = ~Cycles{0};

    Clock& clock() const { return clock_; }
    // Emitted after a change of the ratio: a block recomputes the cycles of its next event.
    Signal<> rateChanged;

private:
    void rebase();

    Clock& clock_;
    ClockSignal& source_;
    ClockSignal& system_;
    // From baseCycle_ on, tick baseTick_ plus fraction_ / den_ of a tick, counting num_ / den_
    // ticks a cycle.
    Cycles baseCycle_ = 0;
    std::uint64_t baseTick_ = 0;
    std::uint64_t fraction_ = 0;
    std::uint64_t num_;
    std::uint64_t den_;
    Subscription sourceWatch_;
    Subscription systemWatch_;
};

}  // namespace sim
