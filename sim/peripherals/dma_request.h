#pragma once
// One of a peripheral's requests to the µDMA: a single request while it can take or give one
// item, a burst request while it can take or give a burst (a FIFO at its trigger level). The
// peripheral sets both levels; the µDMA serves the channel the request is assigned to, and when
// that channel's transfer completes the chip raises the peripheral's interrupt line
// `interruptLine` (the block's own numbering).
#include "sim/events/signal.h"

namespace sim {

class DmaRequest {
public:
    explicit DmaRequest(unsigned interruptLine = 0) : interruptLine_(interruptLine) {}
    DmaRequest(const DmaRequest&) = delete;
    DmaRequest& operator=(const DmaRequest&) = delete;

    bool single() const { return single_; }
    bool burst() const { return burst_; }
    unsigned interruptLine() const { return interruptLine_; }

    // Tells the µDMA when either level changes.
    void set(bool single, bool burst) {
        if (single == single_ && burst == burst_) return;
        single_ = single;
        burst_ = burst;
        changed.emit();
    }
    Signal<> changed;

private:
    unsigned interruptLine_;
    bool single_ = false;
    bool burst_ = false;
};

}  // namespace sim
