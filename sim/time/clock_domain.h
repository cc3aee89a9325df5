#pragma once
// The ticks of a clock a block runs from, on simulated time. A block counts in its clock's ticks
// and schedules its events at ticks; the domain moves those events when the clock's rate changes,
// so that a wait counted in ticks ends where the chip's count would, at whatever rates the clock
// ran in between. A domain on the chip's system clock counts the processor's cycles, the Clock's
// own; one on another clock (PIOSC, PIOSC / 4, the PWM clock) keeps that clock's edges from the
// rate its ClockSignal gives, from tick 0 at time 0.
#include <cstdint>
#include <optional>

#include "sim/events/signal.h"
#include "sim/time/clock.h"
#include "sim/time/clock_signal.h"
#include "sim/time/tick_timeline.h"
#include "sim/time/time.h"

namespace sim {

class ClockDomain {
public:
    ClockDomain(Clock& clock, ClockSignal& source);
    ClockDomain(const ClockDomain&) = delete;
    ClockDomain& operator=(const ClockDomain&) = delete;
    ~ClockDomain();

    // The edges at or before now or `t`, and the first edge at or after `t`.
    std::uint64_t ticks() const { return own_ ? own_->ticksAt(clock_.now()) : clock_.cycles(); }
    std::uint64_t ticksAt(Time t) const { return timeline().ticksAt(t); }
    std::uint64_t tickFrom(Time t) const { return timeline().tickFrom(t); }
    // When edge `tick` comes at the rate the clock runs at now (Time::never() if it has stopped).
    Time timeOf(std::uint64_t tick) const { return timeline().timeOf(tick); }
    Time period() const { return timeline().period(); }
    std::uint64_t hz() const { return source_.hz(); }
    Clock& clock() const { return clock_; }

    // An event at edge `tick`, or `n` ticks after the edge at or after now; it moves with the
    // clock's rate. Cancelled through the Clock.
    Clock::EventId scheduleAt(std::uint64_t tick, Clock::Action action, Clock::Wakes wakes = Clock::Wakes::Core) const {
        return clock_.scheduleAtTick(timeline(), tick, std::move(action), wakes);
    }
    Clock::EventId scheduleIn(std::uint64_t n, Clock::Action action, Clock::Wakes wakes = Clock::Wakes::Core) const {
        return scheduleAt(tickFrom(clock_.now()) + n, std::move(action), wakes);
    }

    // Emitted after each change of the clock's rate, once the events at ticks have moved: for a
    // block whose figures follow the rate itself.
    Signal<> rateChanged;

private:
    const TickTimeline& timeline() const { return own_ ? *own_ : clock_.cycleTimeline(); }

    Clock& clock_;
    ClockSignal& source_;
    std::optional<TickTimeline> own_;  // the edges of a clock other than the processor's
    Subscription watch_;
};

}  // namespace sim
