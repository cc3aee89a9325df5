#pragma once
// One operation of a block that lasts a span of simulated time (an erase of so many
// milliseconds) rather than a number of its clock's cycles: at most one pending at a time,
// cancelled by a reset or replaced by the next.
#include "sim/time/clock.h"
#include "sim/time/time.h"

namespace sim {

class TimedAction {
public:
    explicit TimedAction(Clock& clock) : clock_(clock) {}
    ~TimedAction() { cancel(); }
    TimedAction(const TimedAction&) = delete;
    TimedAction& operator=(const TimedAction&) = delete;

    // Runs `action` once `duration` has passed; one already pending is cancelled.
    void start(Time duration, Clock::Action action);
    void cancel();
    bool pending() const { return pending_; }

private:
    Clock& clock_;
    bool pending_ = false;
    Clock::EventId event_ = 0;
    Clock::Action action_;
};

}  // namespace sim
