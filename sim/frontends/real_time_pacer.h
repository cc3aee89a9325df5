#pragma once
// Runs simulated time against the host's clock, for the front ends that show the board to a
// person: simulated time goes in slices, each sized to take about kSliceWall of host time so that
// input and signals act at once at any pace; between slices the front end waits until the host's
// clock has caught up with simulated time at the requested speed; and the pace achieved is
// measured. Simulated time itself never depends on any of this.
#include <chrono>
#include <optional>

#include "sim/time/clock.h"

namespace sim::front {

class RealTimePacer {
public:
    using WallClock = std::chrono::steady_clock;
    // The longest host time between two looks at the user's input.
    static constexpr auto kSliceWall = std::chrono::milliseconds(20);

    // `speed`: times real time; nullopt: as fast as the host can. The pace achieved is measured
    // over windows of `rateWindow` of host time.
    RealTimePacer(std::optional<double> speed, WallClock::duration rateWindow);

    // A new speed from now on, and pacing afresh from simulated time `now`.
    void setSpeed(std::optional<double> speed, Time now);
    std::optional<double> speed() const { return speed_; }

    // The simulated time to run next.
    Time slice() const { return slice_; }
    // The last slice took `took` of host time: the next one is halved when it took longer than
    // kSliceWall, doubled when it took far less.
    void sliceTook(WallClock::duration took);

    // Pacing starts afresh from simulated time `now`; with `measure`, so does the measurement.
    void restart(Time now, bool measure = true);
    // How long to wait before the next slice, at most kSliceWall: until the host's clock has
    // caught up with simulated time `now`. Further behind than a slack, pacing starts afresh
    // instead of racing to catch up, and there is no wait.
    WallClock::duration wait(Time now);

    // Measures the pace achieved over a window of host time, at simulated time `now`.
    void measure(Time now);
    // Simulated seconds per host second over the last window; nullopt until a window has ended
    // since pacing started afresh with its measurement.
    std::optional<double> rate() const { return rate_; }
    // The pace achieved over the last window fell short of the requested one.
    bool behind() const { return behind_; }

private:
    static constexpr double kBehindRatio = 0.9;

    std::optional<double> speed_;
    WallClock::duration rateWindow_;
    Time longest_;  // the slice that takes kSliceWall at the requested pace
    Time slice_;
    WallClock::time_point wallStart_;  // pacing: this host time ...
    Time simStart_;                    // ... matches this simulated time
    WallClock::time_point windowWall_;
    Time windowSim_;
    std::optional<double> rate_;
    bool behind_ = false;
};

}  // namespace sim::front
