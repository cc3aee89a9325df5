#pragma once
// Simulated time and the events scheduled on it. Time is counted in system clock cycles at
// the chip's 16 MHz reset clock and only ever moves forward by what the firmware executes,
// never by the wall clock, so two runs of one scenario see the same times.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace sim {

using Cycles = std::uint64_t;

inline constexpr Cycles kSystemClockHz = 16'000'000;

constexpr Cycles microseconds(std::uint64_t us) { return us * (kSystemClockHz / 1'000'000); }
constexpr Cycles milliseconds(std::uint64_t ms) { return ms * (kSystemClockHz / 1'000); }
constexpr double toSeconds(Cycles c) { return static_cast<double>(c) / kSystemClockHz; }

class Clock {
public:
    using EventId = std::uint64_t;
    using Action = std::function<void()>;

    Cycles now() const { return now_; }

    // What an event does to the core: most may change what it reads or raise an exception, so it
    // stops at their time. A quiet event only moves wires between the models (a bus clocking out
    // its bits); it runs, at its own time, when time next passes it, so that the core sees what it
    // did when it next reaches a model or stops at another event.
    enum class Wakes { Core, Nothing };

    // Runs `action` once time reaches `when` (at once on the next advance if `when` has passed).
    EventId schedule(Cycles when, Action action, Wakes wakes = Wakes::Core);
    EventId scheduleIn(Cycles delay, Action action, Wakes wakes = Wakes::Core) {
        return schedule(now_ + delay, std::move(action), wakes);
    }
    void cancel(EventId id);

    // Time of the earliest pending event that wakes the core.
    std::optional<Cycles> nextEvent() const;
    // A quiet event is running: what it changes is not the core's to wait for at once.
    bool quiet() const { return quiet_; }

    // Moves time forward to `when`, running every event due on the way in time order (events
    // due at the same time in the order they were scheduled); each runs with now() at its time.
    void advanceTo(Cycles when);
    void advanceBy(Cycles delta) { advanceTo(now_ + delta); }

private:
    struct Event {
        Cycles when;
        EventId id;
        Action action;
        Wakes wakes;
    };
    Cycles now_ = 0;
    EventId nextId_ = 1;
    bool quiet_ = false;
    // Pending events, the next to run last: a handful at a time, rescheduled as often as every
    // exception, so a sorted vector whose storage is reused beats a tree of nodes allocated each
    // time.
    std::vector<Event> events_;
};

}  // namespace sim
