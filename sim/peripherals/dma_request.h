#pragma once
// One of a block's µDMA channels as the block sees it ("RX", "TX"): the two request lines it
// drives to the µDMA controller, and the controller's completion signal it takes back. The single
// request asks for one item (a byte to send has room, a received byte waits), the burst request
// for a whole arbitration-size burst (a FIFO past its trigger level). Each is a level the block
// keeps up to date, whether or not a controller listens. A transfer the controller finishes on a
// peripheral's channel interrupts through that peripheral's own interrupt line, as on the chip:
// the controller sets `done` and clears it when its interrupt status is cleared.
#include <string>
#include <utility>

#include "sim/events/signal.h"

namespace sim {

class DmaRequest {
public:
    explicit DmaRequest(std::string name) : name_(std::move(name)) {}
    DmaRequest(const DmaRequest&) = delete;
    DmaRequest& operator=(const DmaRequest&) = delete;

    const std::string& name() const { return name_; }

    // The block's side.
    bool single() const { return single_; }
    bool burst() const { return burst_; }
    void set(bool single, bool burst) {
        if (single == single_ && burst == burst_) return;
        single_ = single;
        burst_ = burst;
        changed.emit();
    }
    Signal<> changed;  // after every change of either request

    // The controller's side.
    bool done() const { return done_; }
    void setDone(bool done) {
        if (done == done_) return;
        done_ = done;
        doneChanged.emit(done);
    }
    Signal<bool> doneChanged;

    // Both requests down and the completion cleared, for the block's reset.
    void reset() {
        set(false, false);
        setDone(false);
    }

private:
    std::string name_;
    bool single_ = false;
    bool burst_ = false;
    bool done_ = false;
};

}  // namespace sim
