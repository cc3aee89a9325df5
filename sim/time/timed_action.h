#pragma once
// An action due a span of real time from now, on a clock whose rate may change before then: it
// is scheduled in cycles at the rate the clock runs, and moved for the time still left whenever
// the rate changes. For a block whose operation lasts a fixed time (an erase of so many
// milliseconds) rather than a number of its clock's cycles.
#include <cstdint>

#include "sim/events/signal.h"
#include "sim/time/clock.h"
#include "sim/time/clock_signal.h"

namespace sim {

class TimedAction {
public:
    TimedAction(Clock& clock, ClockSignal& rate);
    ~TimedAction() { cancel(); }
    TimedAction(const TimedAction&) = delete;
    TimedAction& operator=(const TimedAction&) = delete;

    // Runs `action` once `nanoseconds` have passed; one already pending is cancelled.
    void start(std::uint64_t nanoseconds, Clock::Action action);
    void cancel();
    bool pending() const { return pending_; }

private:
    static constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;

    void schedule(Cycles when);
    void rateChanged(std::uint64_t hz);

    Clock& clock_;
    ClockSignal& rate_;
    std::uint64_t hz_;
    bool pending_ = false;
    Cycles due_ = 0;
    Clock::EventId event_ = 0;
    Clock::Action action_;
    Subscription rateSubscription_;
};

}  // namespace sim
