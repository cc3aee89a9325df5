#include "sim/peripherals/i2c/i2c_waveform.h"

#include <algorithm>
#include <array>
#include <utility>

namespace sim {

void I2cWaveform::byte(const Byte& b, Cycles low, Cycles high) {
    const Cycles period = low + high;
    sendersAre(b.senders);
    const bool repeated = b.start && holdsClock();
    begin(b.stopAfter);
    // The senders of a byte drawn before it let go first.
    edges_.push_back({cycleNow(), Set::Keep, Set::Keep, Set::Release});
    // Onto the edges still due, with their times from the byte's start.
    struct Edges {
        std::vector<Edge>& edges;
        Cycles start;
        void push_back(Edge e) {
            e.at += start;
            edges.push_back(e);
        }
    } edges{edges_, start_};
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
        if (repeated) {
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
    go();
}

void I2cWaveform::stop(Cycles low, Cycles high) {
    sendersAre({});
    begin(true);
    const Cycles t = start_;
    for (const Edge& e : {Edge{t, Set::Keep, Set::Low, Set::Keep}, Edge{t + low, Set::Release},
                          Edge{t + low + high / 2, Set::Keep, Set::Release}})
        edges_.push_back(e);
    go();
}

void I2cWaveform::hold() {
    catchUpNow();
    disarm();
    held_ = true;
    apply({0, Set::Release});
}

void I2cWaveform::resume() {
    // The byte goes on from now as it would have from its start.
    const Cycles from = clock_.cycleFromNow();
    for (std::size_t n = nextEdge_; n < edges_.size(); ++n) edges_[n].at += from - start_;
    start_ = from;
    held_ = false;
    go();
}

void I2cWaveform::stopNow() {
    sendersAre({});
    begin(true);
    const Cycles t = start_;
    for (const Edge& e :
         {Edge{t, Set::Keep, Set::Low, Set::Keep}, Edge{t, Set::Release}, Edge{t, Set::Keep, Set::Release}})
        edges_.push_back(e);
    go();
}

Drive I2cWaveform::clockDrive() const {
    // The last edge due that sets SCL, else the drive already out.
    for (std::size_t n = firstNotDue(); n-- > nextEdge_;)
        if (edges_[n].scl != Set::Keep) return edges_[n].scl == Set::Low ? Drive::Low : Drive::None;
    return scl_;
}

std::size_t I2cWaveform::firstNotDue() const {
    if (held_) return nextEdge_;  // the byte waits: none of its edges has come
    // The edges still to come are the last few.
    std::size_t n = edges_.size();
    while (n > nextEdge_ && !due(edges_[n - 1])) --n;
    return n;
}

void I2cWaveform::sendersAre(const std::vector<I2cTarget*>& senders) {
    if (senders == senders_) return;
    // The others let go before these take over.
    applyNow({0, Set::Keep, Set::Keep, Set::Release});
    senders_ = senders;
    senderDrive_ = Drive::None;
}

void I2cWaveform::endStep() {
    cancel();
    const Cycles now = cycleNow();
    if (!stopping_) edges_.push_back({now, Set::Low, Set::Release, Set::Keep});
    edges_.push_back({now, Set::Keep, Set::Keep, Set::Release});
    go();
}

void I2cWaveform::release() {
    cancel();
    applyNow({0, Set::Release, Set::Release, Set::Release});
    senders_.clear();
}

void I2cWaveform::begin(bool stopping) {
    cancel();
    start_ = clock_.cycleFromNow();
    stopping_ = stopping;
}

void I2cWaveform::applyNow(const Edge& edge) {
    catchUpNow();
    apply(edge);
}

void I2cWaveform::go() {
    if (nextEdge_ == edges_.size()) return disarm();
    // Edges due now go out at once while someone needs each; otherwise they wait for the train's
    // turn, or for whoever looks next.
    if (due(edges_[nextEdge_]) && !latestOnly()) return next();
    arm(edges_[nextEdge_].at);
}

bool I2cWaveform::latestOnly() {
    if (!asked_.valid || asked_.activity != clock_.activity())
        asked_ = {clock_.activity(), true, latestOnly_ && latestOnly_()};
    return asked_.answer;
}

void I2cWaveform::next() {
    // Each at its time, should the train have been left behind.
    for (const Cycles now = cycleNow(); nextEdge_ < edges_.size() && edges_[nextEdge_].at <= now; ++nextEdge_) {
        const Time at = clock_.timeOfCycle(edges_[nextEdge_].at);
        if (at > clock_.now()) passTo(at);
        apply(edges_[nextEdge_]);
    }
    if (nextEdge_ < edges_.size())
        arm(edges_[nextEdge_].at);
    else
        disarm();
}

void I2cWaveform::arrive(Time limit) {
    // Edges at one time alone go out as they are; more of them only if nobody needs each.
    const auto before = [&](const Edge& e) { return clock_.timeOfCycle(e.at) < limit; };
    std::size_t due = nextEdge_;
    while (due < edges_.size() && this->due(edges_[due])) ++due;
    const bool more = due < edges_.size() && before(edges_[due]);
    const bool several = due > nextEdge_ + 1 && edges_[due - 1].at != edges_[nextEdge_].at;
    if ((!more && !several) || !latestOnly()) return next();
    // The edges due now and those after them before the limit, taken together: each line gets
    // the level the last of them sets on it, at that edge's time.
    const std::size_t first = nextEdge_;
    while (nextEdge_ < edges_.size() && (nextEdge_ < due || before(edges_[nextEdge_]))) ++nextEdge_;
    const auto begin = edges_.begin();
    for (const Edge& e :
         lastOnEachLine(begin + static_cast<std::ptrdiff_t>(first), begin + static_cast<std::ptrdiff_t>(nextEdge_))) {
        if (e.scl == Set::Keep && e.sda == Set::Keep && e.senders == Set::Keep) continue;
        const Time at = clock_.timeOfCycle(e.at);
        if (at > clock_.now()) passTo(at);
        apply(e);
    }
    if (nextEdge_ < edges_.size()) arm(edges_[nextEdge_].at);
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
    const std::size_t due = firstNotDue();
    held_ = false;
    edges_.erase(edges_.begin() + static_cast<std::ptrdiff_t>(due), edges_.end());
    edges_.erase(edges_.begin(), edges_.begin() + static_cast<std::ptrdiff_t>(nextEdge_));
    nextEdge_ = 0;
    if (edges_.empty()) return disarm();
    // Edges waiting for whoever looks next, which nobody needs one by one: only each line's last
    // counts, at its time. The train may wait over many bytes; every few it keeps only those.
    if (edges_.size() > kWaitingEdges && latestOnly()) {
        const std::array<Edge, kLines> last = lastOnEachLine(edges_.begin(), edges_.end());
        edges_.clear();
        for (const Edge& e : last)
            if (e.scl != Set::Keep || e.sda != Set::Keep || e.senders != Set::Keep) edges_.push_back(e);
    }
}

std::array<I2cWaveform::Edge, I2cWaveform::kLines> I2cWaveform::lastOnEachLine(std::vector<Edge>::const_iterator from,
                                                                               std::vector<Edge>::const_iterator to) {
    // SCL's, SDA's and the senders', each an edge of its own; in time order, and at one time in
    // the order a single edge sets them.
    // From the last one back, until each line has its edge.
    std::array<Edge, kLines> last{};
    std::array<bool, kLines> found{};
    for (auto e = to; e != from && !(found[0] && found[1] && found[2]);) {
        --e;
        if (!found[0] && e->scl != Set::Keep) last[0] = {e->at, e->scl}, found[0] = true;
        if (!found[1] && e->sda != Set::Keep) last[1] = {e->at, Set::Keep, e->sda}, found[1] = true;
        if (!found[2] && e->senders != Set::Keep) last[2] = {e->at, Set::Keep, Set::Keep, e->senders}, found[2] = true;
    }
    // Three of them: an insertion sort keeps equal times in that order.
    for (std::size_t n = 1; n < last.size(); ++n)
        for (std::size_t k = n; k > 0 && last[k].at < last[k - 1].at; --k) std::swap(last[k], last[k - 1]);
    return last;
}

}  // namespace sim
