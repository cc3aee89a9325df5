#include "sim/time/clock.h"

#include <algorithm>
#include <limits>

namespace sim {

Clock::EventId Clock::schedule(Cycles when, Action action, Wakes wakes, const void* owner) {
    const EventId id = nextId_++;
    // Before the events due at the same time: they were scheduled first, so they run first.
    const auto at =
        std::partition_point(events_.begin(), events_.end(), [when](const Event& e) { return e.when > when; });
    events_.insert(at, Event{when, id, std::move(action), wakes, owner});
    return id;
}

void Clock::cancel(EventId id) {
    const auto it = std::find_if(events_.begin(), events_.end(), [id](const Event& e) { return e.id == id; });
    if (it != events_.end()) events_.erase(it);
}

std::optional<Cycles> Clock::nextEvent() const {
    // Quiet events are few at a time (each wire's next edge), so the search ends soon.
    for (auto e = events_.rbegin(); e != events_.rend(); ++e)
        if (e->wakes == Wakes::Core) return e->when;
    return std::nullopt;
}

Clock::Train::Train(Clock& clock, const void* owner) : clock_(clock), owner_(owner) { clock.trains_.push_back(this); }

Clock::Train::~Train() { std::erase(clock_.trains_, this); }

void Clock::Train::arm(Cycles when) {
    // Due at once: before everything else due now, as the changes of the one that armed it.
    when_ = std::max(when, clock_.now_);
    id_ = when <= clock_.now_ ? 0 : clock_.nextId_++;
    armed_ = true;
}

void Clock::Train::catchUpNow() {
    if (armed_ && when_ <= clock_.now_) clock_.run(*this, clock_.now_ + 1);
}

namespace {

// Whether an event or train due at `at` with `id` comes before one due at `other` with `otherId`.
bool before(Cycles at, Clock::EventId id, Cycles other, Clock::EventId otherId) {
    return at < other || (at == other && id < otherId);
}

}  // namespace

bool Clock::ownsTrain(const void* block) const {
    if (!block) return false;
    for (const Train* t : trains_)
        if (t->owner_ == block) return true;
    return false;
}

void Clock::advanceFor(Cycles when, const void* block) {
    advance(when, true, block);
    if (block && !ownsTrain(block)) ++activity_;
}

bool Clock::behind() const {
    return std::any_of(trains_.begin(), trains_.end(),
                       [this](const Train* t) { return t->armed_ && t->when_ <= now_; });
}

void Clock::catchUp(const Train* except) {
    for (;;) {
        Train* train = nullptr;
        for (Train* t : trains_)
            if (t != except && t->armed_ && t->when_ <= now_ &&
                (!train || before(t->when_, t->id_, train->when_, train->id_)))
                train = t;
        if (!train) return;
        run(*train, limitFor(*train, now_ + 1));
    }
}

Cycles Clock::limitFor(const Train& train, Cycles bound) const {
    Cycles limit = bound;
    if (!events_.empty()) limit = std::min(limit, events_.back().when);
    for (const Train* t : trains_)
        if (t != &train && t->armed_) limit = std::min(limit, t->when_);
    return limit;
}

void Clock::run(Train& train, Cycles limit) {
    const Cycles clock = now_;
    const bool wasQuiet = quiet_;
    train.armed_ = false;
    now_ = train.when_;  // behind the clock for a train left behind
    quiet_ = true;
    train.arrive(limit);
    quiet_ = wasQuiet;
    now_ = std::max(clock, now_);
}

void Clock::advance(Cycles when, bool mayLeave, const void* block) {
    // Whatever else is due next comes before the train's later events at its time: they would
    // be scheduled after it.
    const Cycles bound = when == std::numeric_limits<Cycles>::max() ? when : when + 1;
    for (;;) {
        const Event* event = !events_.empty() && events_.back().when <= when ? &events_.back() : nullptr;
        // The earliest train due, and what is due after it.
        Train* train = nullptr;
        Train* second = nullptr;
        for (Train* t : trains_) {
            if (!t->armed_ || t->when_ > when) continue;
            if (!train || before(t->when_, t->id_, train->when_, train->id_)) {
                second = train;
                train = t;
            } else if (!second || before(t->when_, t->id_, second->when_, second->id_)) {
                second = t;
            }
        }
        if (train && (!event || before(train->when_, train->id_, event->when, event->id))) {
            // A train nobody else looks at may wait behind the clock, past its owner's events
            // and, where the advance allows it, its end; anything else comes after it.
            const bool eventNext = event && (!second || before(event->when, event->id, second->when_, second->id_));
            const bool ownersTurn = eventNext ? event->owner && event->owner == train->owner_
                                              : !second && mayLeave && (!block || block == train->owner_);
            if (ownersTurn && train->mayWait()) {
                if (!eventNext) break;
                runEvent();
                continue;
            }
            run(*train, limitFor(*train, bound));
            continue;
        }
        if (!event) break;
        runEvent();
    }
    now_ = std::max(now_, when);
    if (!mayLeave) ++activity_;
}

void Clock::runEvent() {
    Event next = std::move(events_.back());
    events_.pop_back();
    now_ = std::max(now_, next.when);
    if (!ownsTrain(next.owner)) ++activity_;
    quiet_ = next.wakes == Wakes::Nothing;
    next.action();
    quiet_ = false;
}

}  // namespace sim
