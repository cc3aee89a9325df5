#include "sim/time/timed_action.h"

namespace sim {

TimedAction::TimedAction(Clock& clock, ClockSignal& rate)
    : clock_(clock),
      rate_(rate),
      hz_(rate.hz()),
      rateSubscription_(rate.changed.subscribe([this](std::uint64_t hz) { rateChanged(hz); })) {}

void TimedAction::start(std::uint64_t nanoseconds, Clock::Action action) {
    cancel();
    action_ = std::move(action);
    hz_ = rate_.hz();
    // Rounded up: the operation is never over before its time.
    schedule(clock_.now() + (nanoseconds * hz_ + kNanosecondsPerSecond - 1) / kNanosecondsPerSecond);
}

void TimedAction::cancel() {
    if (pending_) clock_.cancel(event_);
    pending_ = false;
}

void TimedAction::schedule(Cycles when) {
    pending_ = true;
    due_ = when;
    event_ = clock_.schedule(when, [this] {
        pending_ = false;
        // The action may start the next one.
        const Clock::Action action = std::move(action_);
        action();
    });
}

void TimedAction::rateChanged(std::uint64_t hz) {
    if (pending_ && hz != 0 && hz_ != 0) {
        const Cycles left = due_ > clock_.now() ? due_ - clock_.now() : 0;
        clock_.cancel(event_);
        schedule(clock_.now() + (left * hz + hz_ - 1) / hz_);
    }
    hz_ = hz;
}

}  // namespace sim
