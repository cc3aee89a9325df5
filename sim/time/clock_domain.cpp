/*
 * Turns a source's new rate into a new tick period, then moves the queued events, then tells the
 * listeners.
 */
#include "sim/time/clock_domain.h"

namespace sim {

ClockDomain::ClockDomain(Clock& clock, ClockSignal& source) : clock_(clock), source_(source) {
    if (&source == clock.cycleSignal()) {
        watch_ = clock.cycleRateChanged.subscribe([this] { rateChanged.emit(); });
        return;
    }
    own_.emplace(periodOf(source.hz()));
    watch_ = source.changed.subscribe([this](std::uint64_t hz) {
        // Rates that round to the same picosecond period move no edge, so nobody hears of them.
        if (!own_->setPeriod(clock_.now(), periodOf(hz))) return;
        clock_.retime(*own_);
        rateChanged.emit();
    });
}

ClockDomain::~ClockDomain() {
    if (own_) clock_.forget(*own_);
}

}  // namespace sim
