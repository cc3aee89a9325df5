/*
 * Decides how much simulated time to run next and how long to wait after it, by comparing
 * simulated time with the host's steady clock. A caller runs slice(), reports its cost to
 * sliceTook and then sleeps for what wait returns. Pacing and the rate measurement keep separate
 * starting points, so one can begin afresh without the other.
 */
#include "sim/frontends/real_time_pacer.h"

#include <algorithm>

namespace sim::front {

namespace {

using Seconds = std::chrono::duration<double>;

constexpr Time kLongestSlice = milliseconds(10);
constexpr Time kShortestSlice = microseconds(1);
// Further behind the requested pace than this, pacing starts afresh instead of racing to catch up.
constexpr auto kBehindSlack = std::chrono::milliseconds(100);

// The slice that takes kSliceWall at `speed`.
Time longestSlice(std::optional<double> speed) {
    // At speed 0.1 this is 2 ms; from 0.5 upwards kLongestSlice caps it at 10 ms.
    return speed ? std::clamp(fromSeconds(*speed * Seconds(RealTimePacer::kSliceWall).count()), kShortestSlice,
                              kLongestSlice)
                 : kLongestSlice;
}

}  // namespace

RealTimePacer::RealTimePacer(std::optional<double> speed, WallClock::duration rateWindow)
    : speed_(speed), rateWindow_(rateWindow), longest_(longestSlice(speed)), slice_(longest_) {}

void RealTimePacer::setSpeed(std::optional<double> speed, Time now) {
    speed_ = speed;
    longest_ = longestSlice(speed);
    slice_ = std::min(slice_, longest_);
    restart(now);
}

void RealTimePacer::sliceTook(WallClock::duration took) {
    // Between 5 and 20 ms the size stays, so it does not swing back and forth.
    if (took > kSliceWall)
        slice_ = std::max(slice_ / 2, kShortestSlice);
    else if (took < kSliceWall / 4)
        slice_ = std::min(slice_ * 2, longest_);
}

void RealTimePacer::restart(Time now, bool measure) {
    wallStart_ = WallClock::now();
    simStart_ = now;
    if (!measure) return;
    windowWall_ = wallStart_;
    windowSim_ = now;
    rate_.reset();
    behind_ = false;
}

RealTimePacer::WallClock::duration RealTimePacer::wait(Time now) {
    if (!speed_) return {};
    // At speed 2, one simulated second after the restart is due half a second of host time after
    // it.
    const auto due =
        wallStart_ + std::chrono::duration_cast<WallClock::duration>(Seconds(toSeconds(now - simStart_) / *speed_));
    const auto host = WallClock::now();
    if (due < host - kBehindSlack) {
        // The measurement is left alone so that the current window still counts the time lost.
        restart(now, false);
        return {};
    }
    if (due <= host) return {};
    return std::min<WallClock::duration>(due - host, kSliceWall);
}

void RealTimePacer::measure(Time now) {
    const auto host = WallClock::now();
    if (host - windowWall_ < rateWindow_) return;
    rate_ = toSeconds(now - windowSim_) / Seconds(host - windowWall_).count();
    behind_ = speed_ && *rate_ < *speed_ * kBehindRatio;
    windowWall_ = host;
    windowSim_ = now;
}

}  // namespace sim::front
