#include "sim/peripherals/i2c/i2c_waveform.h"

#include <algorithm>
#include <array>
#include <utility>

namespace sim {

void I2cWaveform::byte(const Byte& b, Cycles low, Cycles high) {
    const Cycles period = low + high;
    senders_ = b.senders;
    senderDrive_ = Drive::None;
    std::vector<Edge> edges = std::move(edges_);  // its storage, for every byte after the first
    edges.clear();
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
    disarm();
    apply({0, Set::Release});
}

void I2cWaveform::resume() {
    start_ = clock_.now();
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
    start_ = clock_.now();
    stopping_ = stopping;
    next();
}

void I2cWaveform::next() {
    const Cycles offset = clock_.now() - start_;
    while (nextEdge_ < edges_.size() && edges_[nextEdge_].at <= offset) apply(edges_[nextEdge_++]);
    if (nextEdge_ < edges_.size()) arm(start_ + edges_[nextEdge_].at);
}

void I2cWaveform::arrive(Cycles limit) {
    // Edges at one time alone go out as they are; more of them only if nobody needs each.
    const Cycles offset = clock_.now() - start_;
    std::size_t due = nextEdge_;
    while (due < edges_.size() && edges_[due].at <= offset) ++due;
    if (due == edges_.size() || start_ + edges_[due].at >= limit || !lines_.latestOnly || !lines_.latestOnly())
        return next();
    // The edges due now and those after them before the limit, taken together: each line gets
    // the level the last of them sets on it, at that edge's time.
    struct Last {
        Set set = Set::Keep;
        Cycles at = 0;
    };
    std::array<Last, 3> last{};  // SCL, SDA, the senders
    while (nextEdge_ < edges_.size() && (edges_[nextEdge_].at <= offset || start_ + edges_[nextEdge_].at < limit)) {
        const Edge& e = edges_[nextEdge_++];
        const Set sets[] = {e.scl, e.sda, e.senders};
        for (std::size_t n = 0; n < last.size(); ++n)
            if (sets[n] != Set::Keep) last[n] = {sets[n], e.at};
    }
    // In time order, SCL before SDA before the senders at one time as a single edge sets them.
    std::array<std::size_t, 3> order{0, 1, 2};
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return last[a].at < last[b].at; });
    for (const std::size_t n : order) {
        if (last[n].set == Set::Keep) continue;
        if (start_ + last[n].at > clock_.now()) passTo(start_ + last[n].at);
        Edge edge{last[n].at};
        (n == 0 ? edge.scl : n == 1 ? edge.sda : edge.senders) = last[n].set;
        apply(edge);
    }
    if (nextEdge_ < edges_.size()) arm(start_ + edges_[nextEdge_].at);
}

void I2cWaveform::apply(const Edge& edge) {
    // Only what changes goes to the pins: most edges move one line.
    const auto set = [](Set set, Drive& now) {
        const Drive drive = set == Set::Low ? Drive::Low : Drive::None;
        if (set == Set::Keep || drive == now) return false;
        now = drive;
        return true;
    };
    if (set(edge.scl, scl_)) lines_.scl(scl_);
    if (set(edge.sda, sda_)) lines_.sda(sda_);
    if (set(edge.senders, senderDrive_))
        for (I2cTarget* t : senders_) t->driveData(senderDrive_);
}

void I2cWaveform::cancel() {
    disarm();
    edges_.clear();
    nextEdge_ = 0;
}

}  // namespace sim
