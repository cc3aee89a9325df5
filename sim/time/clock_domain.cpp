#include "sim/time/clock_domain.h"

namespace sim {

namespace {

using Wide = unsigned __int128;

}  // namespace

ClockDomain::ClockDomain(Clock& clock, ClockSignal& source, ClockSignal& system)
    : clock_(clock), source_(source), system_(system), num_(source.hz()), den_(system.hz()) {
    baseCycle_ = clock_.now();
    sourceWatch_ = source_.changed.subscribe([this](std::uint64_t) { rebase(); });
    if (&source != &system) systemWatch_ = system_.changed.subscribe([this](std::uint64_t) { rebase(); });
}

std::uint64_t ClockDomain::ticksAt(Cycles cycle) const {
    if (cycle <= baseCycle_) return baseTick_;
    const Wide progress = Wide{cycle - baseCycle_} * num_ + fraction_;
    return baseTick_ + static_cast<std::uint64_t>(progress / den_);
}

Cycles ClockDomain::cycleOf(std::uint64_t tick) const {
    if (tick <= baseTick_) return baseCycle_;
    if (num_ == 0) return kNever;
    // The least c with (c * num + fraction) / den >= tick - baseTick.
    const Wide needed = Wide{tick - baseTick_} * den_;
    const Wide cycles = needed <= fraction_ ? 0 : (needed - fraction_ + num_ - 1) / num_;
    const Wide at = Wide{baseCycle_} + cycles;
    return at >= kNever ? kNever : static_cast<Cycles>(at);
}

void ClockDomain::rebase() {
    const Cycles now = clock_.now();
    const Wide progress = Wide{now - baseCycle_} * num_ + fraction_;
    baseTick_ += static_cast<std::uint64_t>(progress / den_);
    const Wide fraction = progress % den_;
    baseCycle_ = now;
    const std::uint64_t newNum = source_.hz();
    const std::uint64_t newDen = system_.hz();
    // The fraction of the tick under way, in the new denominator.
    fraction_ = static_cast<std::uint64_t>(fraction * newDen / den_);
    num_ = newNum;
    den_ = newDen;
    rateChanged.emit();
}

}  // namespace sim
