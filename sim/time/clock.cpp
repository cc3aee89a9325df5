#include "sim/time/clock.h"

#include <algorithm>

namespace sim {

Clock::Clock() : cycles_(kResetCycle) {}

void Clock::runCyclesFrom(ClockSignal& system) {
    cycleSignal_ = &system;
    cycleWatch_ = system.changed.subscribe([this](std::uint64_t hz) { setCycleRate(hz); });
    setCycleRate(system.hz());
}

void Clock::setCycleRate(std::uint64_t hz) {
    if (!cycles_.setPeriod(now_, periodOf(hz))) return;
    ++cycleRateChanges_;
    cachedEvent_ = Time::never();
    retime(cycles_);
    cycleRateChanged.emit();
}

void Clock::insert(Event event) {
    // Before the events due at the same time: they were scheduled first, so they run first.
    const auto at =
        std::partition_point(events_.begin(), events_.end(), [&event](const Event& e) { return runsLater(e, event); });
    events_.insert(at, std::move(event));
}

Clock::EventId Clock::schedule(Time when, Action action, Wakes wakes) {
    const EventId id = nextId_++;
    insert(Event{when, id, std::move(action), wakes, nullptr, 0});
    return id;
}

Clock::EventId Clock::scheduleAtTick(const TickTimeline& timeline, std::uint64_t tick, Action action, Wakes wakes) {
    const EventId id = nextId_++;
    insert(Event{timeline.timeOf(tick), id, std::move(action), wakes, &timeline, tick});
    return id;
}

void Clock::retime(const TickTimeline& timeline) {
    bool moved = false;
    for (Event& e : events_) {
        if (e.timeline != &timeline) continue;
        e.when = timeline.timeOf(e.tick);
        moved = true;
    }
    if (moved) std::sort(events_.begin(), events_.end(), runsLater);
}

void Clock::forget(const TickTimeline& timeline) {
    for (Event& e : events_)
        if (e.timeline == &timeline) e.timeline = nullptr;
}

void Clock::cancel(EventId id) {
    const auto it = std::find_if(events_.begin(), events_.end(), [id](const Event& e) { return e.id == id; });
    if (it != events_.end()) events_.erase(it);
}

std::optional<Time> Clock::nextEvent() const {
    // Quiet events are few at a time (each wire's next edge), so the search ends soon.
    for (auto e = events_.rbegin(); e != events_.rend(); ++e)
        if (e->wakes == Wakes::Core) return e->when;
    return std::nullopt;
}

std::optional<Cycles> Clock::nextEventCycle() const {
    for (auto e = events_.rbegin(); e != events_.rend(); ++e) {
        if (e->wakes != Wakes::Core) continue;
        if (e->timeline == &cycles_) return e->tick;  // an event at a cycle edge
        if (e->when != cachedEvent_) {
            cachedCycle_ = cycles_.tickFrom(e->when);
            cachedEvent_ = e->when;
        }
        return cachedCycle_;
    }
    return std::nullopt;
}

void Clock::runNext() {
    Event event = std::move(events_.back());
    events_.pop_back();
    now_ = std::max(now_, event.when);
    quiet_ = event.wakes == Wakes::Nothing;
    event.action();
    quiet_ = false;
}

void Clock::advanceTo(Time when) {
    while (!events_.empty() && events_.back().when <= when) runNext();
    now_ = std::max(now_, when);
}

void Clock::advanceToCycle(Cycles c) {
    Time when = cycles_.timeOfReachable(c);
    while (!events_.empty() && events_.back().when <= when) {
        runNext();
        when = cycles_.timeOfReachable(c);  // the event may have changed the cycles' rate
    }
    now_ = std::max(now_, when);
}

}  // namespace sim
