#pragma once
// Simulated time, the events scheduled on it and the processor's cycles on it. Time only ever
// moves forward by what the firmware executes, never by the wall clock, so two runs of one
// scenario see the same times. The processor's cycles follow the system clock (16 MHz, the
// reset clock, until runCyclesFrom names the chip's): a change of its rate takes effect at the
// next cycle edge. The core moves time on by the cycles it executes (advanceToCycle) and ends
// its runs at the cycle of the next event (nextEventCycle). An event may be scheduled at a time,
// at a processor cycle or at a tick of another clock (a TickTimeline, which a ClockDomain
// keeps): the last two move with their clock when its rate changes, as a count on the chip does.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "sim/events/signal.h"
#include "sim/time/clock_signal.h"
#include "sim/time/tick_timeline.h"
#include "sim/time/time.h"

namespace sim {

// The system clock out of reset, the 16 MHz precision oscillator: the cycles' rate until the
// chip's clock tree sets another.
inline constexpr std::uint64_t kResetClockHz = 16'000'000;
inline constexpr Time kResetCycle = periodOf(kResetClockHz);  // 62.5 ns

class Clock {
public:
    using EventId = std::uint64_t;
    using Action = std::function<void()>;

    Clock();
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    Time now() const { return now_; }

    // --- The processor's cycles.
    // Cycles completed at now or at `t` (the edges at or before it); the first edge at or after
    // `t`; when cycle edge `c` comes (Time::never() while the clock has stopped before it).
    Cycles cycles() const {
        if (cyclesAt_ != now_) countCycles();
        return cyclesNow_;
    }
    Cycles cycleAt(Time t) const { return cycles_.ticksAt(t); }
    Cycles cycleFrom(Time t) const { return t == now_ ? cycleFromNow() : cycles_.tickFrom(t); }
    Cycles cycleFromNow() const { return cycles() + (atEdge_ ? 0 : 1); }
    Time timeOfCycle(Cycles c) const { return cycles_.timeOf(c); }
    Time cyclePeriod() const { return cycles_.period(); }
    // The system clock does not run (its source has stopped): no further cycle comes until it does.
    bool cyclesStopped() const { return cycles_.stopped(); }
    const TickTimeline& cycleTimeline() const { return cycles_; }

    // The cycles follow `system`'s rate from now on: the chip's system clock. Its listeners hear
    // of a change after the cycles have taken it, so what they ask of the clock is up to date.
    void runCyclesFrom(ClockSignal& system);
    const ClockSignal* cycleSignal() const { return cycleSignal_; }
    // Emitted after each change of the cycles' rate, once the events at cycles have moved; and
    // how many there have been, for whoever keeps a cycle worked out from a time.
    Signal<> cycleRateChanged;
    std::uint64_t cycleRateChanges() const { return cycleRateChanges_; }

    // --- Events.
    // What an event does to the core: most may change what it reads or raise an exception, so it
    // stops at their time. A quiet event only moves wires between the models (a bus clocking out
    // its bits); it runs, at its own time, when time next passes it, so that the core sees what it
    // did when it next reaches a model or stops at another event.
    enum class Wakes { Core, Nothing };

    // Runs `action` once time reaches `when` (at once on the next advance if `when` has passed).
    EventId schedule(Time when, Action action, Wakes wakes = Wakes::Core);
    EventId scheduleIn(Time delay, Action action, Wakes wakes = Wakes::Core) {
        return schedule(now_ + delay, std::move(action), wakes);
    }
    // At cycle edge `c`, or `n` cycles after the edge at or after now; the event moves with the
    // cycles' rate.
    EventId scheduleAtCycle(Cycles c, Action action, Wakes wakes = Wakes::Core) {
        return scheduleAtTick(cycles_, c, std::move(action), wakes);
    }
    EventId scheduleInCycles(Cycles n, Action action, Wakes wakes = Wakes::Core) {
        return scheduleAtCycle(cycleFrom(now_) + n, std::move(action), wakes);
    }
    // At edge `tick` of `timeline`; retime(timeline) moves it after the timeline changed rate.
    // The timeline must outlive the event or be forgotten first.
    EventId scheduleAtTick(const TickTimeline& timeline, std::uint64_t tick, Action&& action,
                           Wakes wakes = Wakes::Core);
    void retime(const TickTimeline& timeline);
    void forget(const TickTimeline& timeline);  // its events stay at the times they have now
    void cancel(EventId id);

    // Time of the earliest pending event that wakes the core, and the cycle edge at or after it.
    std::optional<Time> nextEvent() const;
    std::optional<Cycles> nextEventCycle() const;
    // A quiet event is running: what it changes is not the core's to wait for at once.
    bool quiet() const { return quiet_; }

    // Moves time forward to `when`, running every event due on the way in time order (events
    // due at the same time in the order they were scheduled); each runs with now() at its time.
    void advanceTo(Time when);
    void advanceBy(Time delta) { advanceTo(now_ + delta); }
    // The same, to cycle edge `c`: an event on the way that changes the cycles' rate moves `c`
    // with it. While the clock has stopped before `c`, time goes no further than its last edge.
    void advanceToCycle(Cycles c) {
        // The core's way after every access: most of the time no event is due on it.
        const TickTimeline::Edge edge = cycles_.reachable(c);
        if (edge.at < now_ || (!events_.empty() && events_.back().when <= edge.at))
            return advanceToCycleThroughEvents(c);
        now_ = edge.at;
        knowCycles(edge.tick, true);
    }
    void advanceByCycles(Cycles n) { advanceToCycle(cycleFrom(now_) + n); }

private:
    struct Event {
        Time when;
        EventId id;
        Action action;
        Wakes wakes;
        const TickTimeline* timeline;  // the clock whose tick it is at, or none
        std::uint64_t tick;
    };
    // Later events first, so the next to run is last; events at one time by their ids.
    static bool runsLater(const Event& a, const Event& b) {
        return a.when > b.when || (a.when == b.when && a.id > b.id);
    }
    void insert(Event&& event);
    void runNext();
    void advanceToCycleThroughEvents(Cycles c);
    void countCycles() const;
    void knowCycles(Cycles c, bool atEdge) const {
        cyclesAt_ = now_;
        cyclesNow_ = c;
        atEdge_ = atEdge;
    }
    std::optional<Cycles> findNextEventCycle() const;
    void setCycleRate(std::uint64_t hz);

    Time now_;
    EventId nextId_ = 1;
    bool quiet_ = false;
    TickTimeline cycles_;
    std::uint64_t cycleRateChanges_ = 0;
    const ClockSignal* cycleSignal_ = nullptr;
    Subscription cycleWatch_;
    // Pending events, the next to run last: a handful at a time, rescheduled as often as every
    // exception, so a sorted vector whose storage is reused beats a tree of nodes allocated each
    // time.
    std::vector<Event> events_;
    // The answer of nextEventCycle, asked after every peripheral access: looked for again only
    // once the events or the cycles' rate have changed.
    mutable bool nextCycleKnown_ = false;
    mutable std::optional<Cycles> nextCycle_;
    // The cycles at now, asked by every block on the system clock as it counts and by the core as
    // it plans, and known without a division where time came to a cycle edge; and whether now is
    // that cycle's edge. Valid while cyclesAt_ is now.
    mutable Time cyclesAt_ = Time::never();
    mutable Cycles cyclesNow_ = 0;
    mutable bool atEdge_ = false;
};

}  // namespace sim
