#include "sim/time/clock.h"

#include <algorithm>
#include <limits>

namespace sim {

Clock::EventId Clock::schedule(Cycles when, Action action, Wakes wakes) {
    const EventId id = nextId_++;
    // Before the events due at the same time: they were scheduled first, so they run first.
    const auto at =
        std::partition_point(events_.begin(), events_.end(), [when](const Event& e) { return e.when > when; });
    events_.insert(at, Event{when, id, std::move(action), wakes});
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

Clock::Train::Train(Clock& clock) : clock_(clock) { clock.trains_.push_back(this); }

Clock::Train::~Train() { std::erase(clock_.trains_, this); }

void Clock::Train::arm(Cycles when) {
    when_ = when;
    id_ = clock_.nextId_++;
    armed_ = true;
}

void Clock::advanceTo(Cycles when) {
    const auto earlier = [](Cycles at, EventId id, const Train& t) {
        return at < t.when_ || (at == t.when_ && id < t.id_);
    };
    for (;;) {
        Train* train = nullptr;
        for (Train* t : trains_)
            if (t->armed_ && (!train || earlier(t->when_, t->id_, *train))) train = t;
        const bool event = !events_.empty() && (!train || earlier(events_.back().when, events_.back().id, *train));
        if (event) {
            if (events_.back().when > when) break;
            Event next = std::move(events_.back());
            events_.pop_back();
            now_ = std::max(now_, next.when);
            quiet_ = next.wakes == Wakes::Nothing;
            next.action();
            quiet_ = false;
            continue;
        }
        if (!train || train->when_ > when) break;
        // Whatever else is due next comes before the train's later events at its time: they
        // would be scheduled after it.
        Cycles limit = when == std::numeric_limits<Cycles>::max() ? when : when + 1;
        if (!events_.empty()) limit = std::min(limit, events_.back().when);
        for (const Train* t : trains_)
            if (t != train && t->armed_) limit = std::min(limit, t->when_);
        train->armed_ = false;
        now_ = std::max(now_, train->when_);
        quiet_ = true;
        train->arrive(limit);
        quiet_ = false;
    }
    now_ = std::max(now_, when);
}

}  // namespace sim
