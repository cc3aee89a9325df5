#include "sim/peripherals/i2c/i2c_waveform.h"

#include <utility>

namespace sim {

void I2cWaveform::byte(const Byte& b, Cycles low, Cycles high) {
    const Cycles period = low + high;
    // The senders of a byte drawn before it let go first.
    apply({0, Set::Keep, Set::Keep, Set::Release});
    senders_ = b.senders;
    senderDrive_ = Drive::None;
    std::vector<Edge> edges;
    // Bit k goes on the data line (driven low for a 0, let go for a 1) as SCL falls.
    const auto bit = [&](Cycles at, unsigned k) {
        Edge e{at, Set::Low};
        const Set level = ((b.bits >> (7 - k)) & 1u) ? Set::Release : Set::Low;
        (b.masterSends ? e.sda : e.senders) = level;
        return e;
    };
    if (b.start) {
        // A repeated START first lets SDA and then SCL go high; a START from the idle bus begins
        // there. SDA falls while SCL is high, then SCL falls with the first bit.
        if (holdsClock()) {
            edges.push_back({0, Set::Keep, Set::Release, Set::Release});
            edges.push_back({low / 4, Set::Release});
        }
        edges.push_back({low / 2, Set::Keep, Set::Low});
        edges.push_back(bit(3 * low / 4, 0));
    } else {
        Edge first = bit(0, 0);
        first.scl = Set::Keep;  // SCL is low already
        edges.push_back(first);
    }
    edges.push_back({low, Set::Release});
    for (unsigned k = 1; k < 8; ++k) {
        edges.push_back(bit(k * period, k));
        edges.push_back({k * period + low, Set::Release});
    }
    // The acknowledge: whoever sent the bits lets go, and the other side answers.
    const Cycles ackAt = 8 * period;
    Edge ack{ackAt, Set::Low};
    (b.masterSends ? ack.sda : ack.senders) = Set::Release;
    (b.masterAcknowledges ? ack.sda : ack.senders) = b.acknowledged ? Set::Low : Set::Release;
    edges.push_back(ack);
    edges.push_back({ackAt + low, Set::Release});
    if (b.stopAfter) {
        // The STOP in the acknowledge's high phase: SCL low with SDA, SCL high, then SDA high.
        const Cycles highAt = ackAt + low;
        edges.push_back({highAt + high / 2, Set::Low, Set::Low, Set::Release});
        edges.push_back({highAt + 3 * high / 4, Set::Release});
        edges.push_back({highAt + 7 * high / 8, Set::Keep, Set::Release});
    }
    run(std::move(edges), b.stopAfter);
}

void I2cWaveform::stop(Cycles low, Cycles high) {
    senders_.clear();
    run({{0, Set::Keep, Set::Low, Set::Keep}, {low, Set::Release}, {low + high / 2, Set::Keep, Set::Release}}, true);
}

void I2cWaveform::hold() {
    if (event_) clock_.cancel(std::exchange(event_, 0));
    apply({0, Set::Release});
}

void I2cWaveform::resume() {
    start_ = clock_.cycleFrom(clock_.now());
    next();
}

void I2cWaveform::stopNow() {
    senders_.clear();
    run({{0, Set::Keep, Set::Low, Set::Keep}, {0, Set::Release}, {0, Set::Keep, Set::Release}}, true);
}

void I2cWaveform::endStep() {
    cancel();
    if (!stopping_) apply({0, Set::Low, Set::Release, Set::Keep});
    apply({0, Set::Keep, Set::Keep, Set::Release});
    senders_.clear();
}

void I2cWaveform::release() {
    cancel();
    apply({0, Set::Release, Set::Release, Set::Release});
    senders_.clear();
}

void I2cWaveform::run(std::vector<Edge> edges, bool stopping) {
    cancel();
    edges_ = std::move(edges);
    nextEdge_ = 0;
    start_ = clock_.cycleFrom(clock_.now());
    stopping_ = stopping;
    next();
}

void I2cWaveform::next() {
    const Cycles offset = clock_.cycleFrom(clock_.now()) - start_;
    while (nextEdge_ < edges_.size() && edges_[nextEdge_].at <= offset) apply(edges_[nextEdge_++]);
    if (nextEdge_ < edges_.size())
        event_ = clock_.scheduleAtCycle(
            start_ + edges_[nextEdge_].at,
            [this] {
                event_ = 0;
                next();
            },
            Clock::Wakes::Nothing);
}

void I2cWaveform::apply(const Edge& edge) {
    // Only what changes goes to the pins: most edges move one line.
    const auto set = [](Set set, Drive& now) {
        const Drive drive = set == Set::Low ? Drive::Low : Drive::None;
        if (set == Set::Keep || drive == now) return false;
        now = drive;
        return true;
    };
    if (set(edge.scl, scl_)) driveScl_(scl_);
    if (set(edge.sda, sda_)) driveSda_(sda_);
    if (set(edge.senders, senderDrive_))
        for (I2cTarget* t : senders_) t->driveData(senderDrive_);
}

void I2cWaveform::cancel() {
    if (event_) clock_.cancel(std::exchange(event_, 0));
    edges_.clear();
    nextEdge_ = 0;
}

}  // namespace sim
