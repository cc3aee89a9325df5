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
    cyclesAt_ = Time::never();
    retime(cycles_);
    cycleRateChanged.emit();
}

void Clock::countCycles() const {
    const Cycles c = cycles_.ticksAt(now_);
    knowCycles(c, cycles_.timeOf(c) == now_);
}

void Clock::insert(Event&& event) {
    // Before the events due at the same time: they were scheduled first, so they run first.
    const auto at =
        std::partition_point(events_.begin(), events_.end(), [&event](const Event& e) { return runsLater(e, event); });
    events_.insert(at, std::move(event));
    nextCycleKnown_ = false;
}

Clock::EventId Clock::schedule(Time when, Action action, Wakes wakes, const void* owner) {
    const EventId id = nextId_++;
    insert(Event{when, id, std::move(action), wakes, nullptr, 0, owner});
    return id;
}

Clock::EventId Clock::scheduleAtTick(const TickTimeline& timeline, std::uint64_t tick, Action&& action, Wakes wakes,
                                     const void* owner) {
    const EventId id = nextId_++;
    insert(Event{timeline.timeOf(tick), id, std::move(action), wakes, &timeline, tick, owner});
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
    std::sort(events_.begin(), events_.end(), runsLater);
    nextCycleKnown_ = false;
}

void Clock::forget(const TickTimeline& timeline) {
    for (Event& e : events_)
        if (e.timeline == &timeline) e.timeline = nullptr;
}

void Clock::cancel(EventId id) {
    const auto it = std::find_if(events_.begin(), events_.end(), [id](const Event& e) { return e.id == id; });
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
    Event event = std::move(events_.back());
    events_.pop_back();
    nextCycleKnown_ = false;
    if (event.when >= now_) {
        now_ = event.when;
        if (event.timeline == &cycles_ && cycles_.keeps(event.tick)) knowCycles(event.tick, true);
    }
    if (!ownsTrain(event.owner)) ++activity_;
    quiet_ = event.wakes == Wakes::Nothing;
    event.action();
    quiet_ = false;
}

void Clock::advanceTo(Time when) {
    if (!trainDueBy(when)) {
        while (!events_.empty() && events_.back().when <= when) runNext();
        now_ = std::max(now_, when);
        ++activity_;
        return;
    }
    advanceThrough(when, nullptr, false, nullptr);
}

// --- Trains.

Clock::Train::Train(Clock& clock, const void* owner) : clock_(clock), owner_(owner) {
    clock.trains_.push_back(this);
    clock.ownerAsked_ = nullptr;
}

Clock::Train::~Train() {
    setArmed(false);
    if (clock_.lastArmed_ == this) clock_.lastArmed_ = nullptr;
    std::erase(clock_.trains_, this);
    clock_.ownerAsked_ = nullptr;
}

void Clock::Train::arm(Cycles c) {
    // Due at once: before everything else due now, as the changes of the one that armed it.
    cycle_ = std::max(c, clock_.cycleFromNow());
    when_ = clock_.cycles_.timeOf(cycle_);
    rateSeen_ = clock_.cycleRateChanges_;
    id_ = when_ <= clock_.now_ ? 0 : clock_.nextId_++;
    setArmed(true);
}

void Clock::Train::catchUpNow() {
    if (armed_ && when() <= clock_.now_) clock_.run(*this, clock_.now_ + picoseconds(1));
}

namespace {

// Whether what is due at `at` with `id` comes before what is due at `other` with `otherId`.
bool before(Time at, Clock::EventId id, Time other, Clock::EventId otherId) {
    return at < other || (at == other && id < otherId);
}

}  // namespace

bool Clock::ownsTrain(const void* block) const {
    if (!block) return false;
    if (block != ownerAsked_) {
        ownerAsked_ = block;
        ownerAnswer_ =
            std::any_of(trains_.begin(), trains_.end(), [block](const Train* t) { return t->owner_ == block; });
    }
    return ownerAnswer_;
}

bool Clock::trainDueBy(Time t) const {
    if (const Train* sole = soleArmed()) return sole->when() <= t;
    for (const Train* train : trains_)
        if (train->armed_ && train->when() <= t) return true;
    return false;
}

bool Clock::trainWaitsFor(const void* block, Time t) const {
    if (Train* sole = soleArmed()) return sole->when() <= t && (!block || block == sole->owner_) && sole->mayWait();
    Train* due = nullptr;
    for (Train* train : trains_) {
        if (!train->armed_ || train->when() > t) continue;
        if (due) return false;  // the earlier of two comes before the other
        due = train;
    }
    return due && (!block || block == due->owner_) && due->mayWait();
}

void Clock::catchUp(const Train* except) {
    for (;;) {
        Train* train = nullptr;
        for (Train* t : trains_)
            if (t != except && t->armed_ && t->when() <= now_ &&
                (!train || before(t->when(), t->id_, train->when(), train->id_)))
                train = t;
        if (!train) return;
        run(*train, limitFor(*train, now_ + picoseconds(1)));
    }
}

Time Clock::limitFor(const Train& train, Time bound) const {
    Time limit = bound;
    if (!events_.empty()) limit = std::min(limit, events_.back().when);
    for (const Train* t : trains_)
        if (t != &train && t->armed_) limit = std::min(limit, t->when());
    return limit;
}

void Clock::run(Train& train, Time limit) {
    const Time clock = now_;
    const bool wasQuiet = quiet_;
    train.setArmed(false);
    now_ = train.when();  // behind the clock for a train left behind
    cyclesAt_ = Time::never();
    quiet_ = true;
    train.arrive(limit);
    quiet_ = wasQuiet;
    now_ = std::max(clock, now_);
    cyclesAt_ = Time::never();
}

void Clock::advanceThrough(Time when, const Cycles* cycle, bool mayLeave, const void* block) {
    std::uint64_t rateSeen = cycleRateChanges_;
    TickTimeline::Edge edge{};
    if (cycle) edge = cycles_.reachable(*cycle), when = edge.at;
    for (;;) {
        if (cycle && cycleRateChanges_ != rateSeen) {  // an event changed the cycles' rate: the cycle moved
            rateSeen = cycleRateChanges_;
            edge = cycles_.reachable(*cycle);
            when = edge.at;
        }
        // Whatever else is due next comes before a train's later events at its time: they would
        // be scheduled after it.
        const Time bound = when == Time::never() ? when : when + picoseconds(1);
        const Event* event = !events_.empty() && events_.back().when <= when ? &events_.back() : nullptr;
        // The earliest train due, and the one due after it.
        Train* train = nullptr;
        Train* second = nullptr;
        for (Train* t : trains_) {
            if (!t->armed_ || t->when() > when) continue;
            if (!train || before(t->when(), t->id_, train->when(), train->id_)) {
                second = train;
                train = t;
            } else if (!second || before(t->when(), t->id_, second->when(), second->id_)) {
                second = t;
            }
        }
        if (train && (!event || before(train->when(), train->id_, event->when, event->id))) {
            // A train nobody else looks at may wait behind the clock, past its owner's events
            // and, where the advance allows it, its end; anything else comes after it.
            const bool eventNext = event && (!second || before(event->when, event->id, second->when(), second->id_));
            const bool ownersTurn = eventNext ? event->owner && event->owner == train->owner_
                                              : !second && mayLeave && (!block || block == train->owner_);
            if (ownersTurn && train->mayWait()) {
                if (!eventNext) break;
                runNext();
                continue;
            }
            run(*train, limitFor(*train, bound));
            continue;
        }
        if (!event) break;
        runNext();
    }
    if (cycle) {
        if (edge.at >= now_) {
            now_ = edge.at;
            knowCycles(edge.tick, true);
        }
    } else {
        now_ = std::max(now_, when);
    }
    if (!mayLeave || (block && !ownsTrain(block))) ++activity_;
}

}  // namespace sim
