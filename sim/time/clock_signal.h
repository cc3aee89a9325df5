#pragma once
// A clock that a block runs from, as the chip's clock tree hands it out: its rate, and a notice
// to whoever runs from it when that rate changes (a divider written, the PLL locked), so that a
// block recomputes its periods from the clock it is given instead of assuming one.
#include <cstdint>

#include "sim/events/signal.h"

namespace sim {

class ClockSignal {
public:
    explicit ClockSignal(std::uint64_t hz) : hz_(hz) {}
    ClockSignal(const ClockSignal&) = delete;
    ClockSignal& operator=(const ClockSignal&) = delete;

    std::uint64_t hz() const { return hz_; }
    // A new rate; the listeners hear of it only when it differs from the last.
    void set(std::uint64_t hz) {
        if (hz == hz_) return;
        hz_ = hz;
        changed.emit(hz);
    }
    Signal<std::uint64_t> changed;

private:
    std::uint64_t hz_;
};

}  // namespace sim
