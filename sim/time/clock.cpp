/*
 * Moves simulated time forward, runs the events due on the way and keeps the processor's cycle
 * count in step. Pending events lie latest first, so the next to run is taken off the back;
 * inserting, cancelling, moving or running one drops the cached answer of nextEventCycle.
 */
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
    nextCycleKnown_ = false;  // the events at times fall on other cycles
    // No current time equals never(), so the next call of cycles() counts afresh at the new rate.
    // The events move before the signal goes out, so listeners find both up to date.
    cyclesAt_ = Time::never();
    retime(cycles_);
    cycleRateChanged.emit();
}

void Clock::countCycles() const {
    // If edge 7 was the last and now lies past it, cycles() is 7 and cycleFromNow() 8; exactly on
    // the edge both are 7.
    const Cycles c = cycles_.ticksAt(now_);
    knowCycles(c, cycles_.timeOf(c) == now_);
}

// With events at 30, 20 and 10, a new one at 20 goes between 30 and the old 20, which is nearer
// the back and so runs first.
void Clock::insert(Event&& event) {
    // Before the events due at the same time: they were scheduled first, so they run first.
    const auto at =
        std::partition_point(events_.begin(), events_.end(), [&event](const Event& e) { return runsLater(e, event); });
    events_.insert(at, std::move(event));
    nextCycleKnown_ = false;
}

Clock::EventId Clock::schedule(Time when, Action action, Wakes wakes) {
    const EventId id = nextId_++;
    insert(Event{when, id, std::move(action), wakes, nullptr, 0});
    return id;
}

Clock::EventId Clock::scheduleAtTick(const TickTimeline& timeline, std::uint64_t tick, Action&& action, Wakes wakes) {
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
    if (!moved) return;
    // Times were changed in place, so the order must be restored before anything reads the back;
    // equal times still run by id.
    std::sort(events_.begin(), events_.end(), runsLater);
    nextCycleKnown_ = false;
}

void Clock::forget(const TickTimeline& timeline) {
    for (Event& e : events_)
        if (e.timeline == &timeline) e.timeline = nullptr;
}

void Clock::cancel(EventId id) {
    const auto it = std::find_if(events_.begin(), events_.end(), [id](const Event& e) { return e.id == id; });
    // An event leaves the list before its action runs, so cancelling one that has run or is
    // running does nothing.
    if (it == events_.end()) return;
    events_.erase(it);
    nextCycleKnown_ = false;
}

std::optional<Time> Clock::nextEvent() const {
    // Quiet events are few at a time (each wire's next edge), so the search ends soon.
    for (auto e = events_.rbegin(); e != events_.rend(); ++e)
        if (e->wakes == Wakes::Core) return e->when;
    return std::nullopt;
}

std::optional<Cycles> Clock::nextEventCycle() const {
    if (!nextCycleKnown_) {
        nextCycle_ = findNextEventCycle();
        nextCycleKnown_ = true;
    }
    return nextCycle_;
}

std::optional<Cycles> Clock::findNextEventCycle() const {
    for (auto e = events_.rbegin(); e != events_.rend(); ++e) {
        if (e->wakes != Wakes::Core) continue;
        if (e->timeline == &cycles_) return e->tick;  // an event at a cycle edge
        return cycles_.tickFrom(e->when);
    }
    return std::nullopt;
}

void Clock::runNext() {
    // Needs a pending event. It is moved out first because its action may schedule or cancel
    // others, which shifts the vector's elements.
    Event event = std::move(events_.back());
    events_.pop_back();
    nextCycleKnown_ = false;
    // An event scheduled for a time already past still runs, but never turns time back.
    if (event.when >= now_) {
        now_ = event.when;
        if (event.timeline == &cycles_ && cycles_.keeps(event.tick)) knowCycles(event.tick, true);
    }
    quiet_ = event.wakes == Wakes::Nothing;
    event.action();
    quiet_ = false;
}

void Clock::advanceTo(Time when) {
    while (!events_.empty() && events_.back().when <= when) runNext();
    // Time may already be past `when`, so the later of the two stands.
    now_ = std::max(now_, when);
}

void Clock::advanceToCycleThroughEvents(Cycles c) {
    std::uint64_t rateSeen = cycleRateChanges_;
    TickTimeline::Edge edge = cycles_.reachable(c);
    while (!events_.empty() && events_.back().when <= edge.at) {
        runNext();
        if (cycleRateChanges_ != rateSeen) {  // the event changed the cycles' rate: `c` moved
            rateSeen = cycleRateChanges_;
            edge = cycles_.reachable(c);
        }
    }
    // Cycle `c` may lie behind now already; time then stays where it is.
    if (edge.at < now_) return;
    now_ = edge.at;
    knowCycles(edge.tick, true);
}

}  // namespace sim
