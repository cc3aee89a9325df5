#include "sim/time/clock.h"

#include <algorithm>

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

void Clock::advanceTo(Cycles when) {
    while (!events_.empty() && events_.back().when <= when) {
        Event event = std::move(events_.back());
        events_.pop_back();
        now_ = std::max(now_, event.when);
        quiet_ = event.wakes == Wakes::Nothing;
        event.action();
        quiet_ = false;
    }
    now_ = std::max(now_, when);
}

}  // namespace sim
