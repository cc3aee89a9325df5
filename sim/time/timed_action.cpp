/*
 * Holds one scheduled event at a time; pending_ says whether event_ can still be cancelled.
 */
#include "sim/time/timed_action.h"

#include <utility>

namespace sim {

void TimedAction::start(Time duration, Clock::Action action) {
    cancel();
    action_ = std::move(action);
    pending_ = true;
    event_ = clock_.scheduleIn(duration, [this] {
        // Cleared before the action runs, or a start() inside it would cancel the event already
        // firing.
        pending_ = false;
        // The action may start the next one.
        const Clock::Action run = std::move(action_);
        run();
    });
}

void TimedAction::cancel() {
    if (pending_) clock_.cancel(event_);
    pending_ = false;
}

}  // namespace sim
