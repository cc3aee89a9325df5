#include "sim/time/clock.h"

#include <algorithm>

namespace sim {

Clock::EventId Clock::schedule(Cycles when, Action action) {
    const EventId id = nextId_++;
    events_.emplace(Key{when, id}, std::move(action));
    whenById_.emplace(id, when);
    return id;
}

void Clock::cancel(EventId id) {
    const auto it = whenById_.find(id);
    if (it == whenById_.end()) return;
    events_.erase(Key{it->second, id});
    whenById_.erase(it);
}

std::optional<Cycles> Clock::nextEvent() const {
    if (events_.empty()) return std::nullopt;
    return events_.begin()->first.first;
}

void Clock::advanceTo(Cycles when) {
    while (!events_.empty() && events_.begin()->first.first <= when) {
        auto node = events_.extract(events_.begin());
        whenById_.erase(node.key().second);
        now_ = std::max(now_, node.key().first);
        node.mapped()();
    }
    now_ = std::max(now_, when);
}

}  // namespace sim
