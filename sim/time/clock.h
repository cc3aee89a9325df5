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
    // `owner`: the block whose event it is; that of a train's owner lets the train wait behind it
    // (Train), as the block catches its trains up where it reads what they change.
    EventId schedule(Cycles when, Action action, Wakes wakes = Wakes::Core, const void* owner = nullptr);
    EventId scheduleIn(Cycles delay, Action action, Wakes wakes = Wakes::Core, const void* owner = nullptr) {
        return schedule(now_ + delay, std::move(action), wakes, owner);
    }
    void cancel(EventId id);

    // Time of the earliest pending event that wakes the core.
    std::optional<Cycles> nextEvent() const;
    // A quiet event is running: what it changes is not the core's to wait for at once.
    bool quiet() const { return quiet_; }

    // Moves time forward to `when`, running every event due on the way in time order (events
    // due at the same time in the order they were scheduled); each runs with now() at its time.
    void advanceTo(Cycles when) { advance(when, false, nullptr); }
    void advanceBy(Cycles delta) { advanceTo(now_ + delta); }

    // An advance after which only the core looks at the board (`block` null: its run loop
    // between two stretches of work), or an access to `block`. A train of that block's (of any
    // block's, after the run loop's) that nobody else looks at may be left behind the clock
    // (Train::mayWait), to catch up once someone else looks; the block catches it up itself
    // where it reads what the train changes. An access to a block that owns no train counts as
    // activity.
    void advanceFor(Cycles when, const void* block);
    // A train was left behind: its events due by now are still to run.
    bool behind() const;
    // Every train left behind runs its events due by now, but `except`'s.
    class Train;
    void catchUp(const Train* except = nullptr);
    // Changes whenever something may have changed what a train's lines reach: an event of a
    // block that owns no train runs, an advance brings every train up to date, an access to a
    // block that owns none is made, or touch() is called.
    std::uint64_t activity() const { return activity_; }
    void touch() { ++activity_; }

    // A train of quiet events that a model keeps itself, such as the edges a bus clocks out: one
    // is pending at a time, and it runs among the clock's events as an event with Wakes::Nothing
    // scheduled when it was armed would. The train costs no event of its own; when nobody needs
    // each of its events it may go through several in one call, and be left behind the clock
    // until someone other than its owner looks.
    class Train {
    public:
        // `owner`: the block whose accesses and events the train may wait behind (advanceFor).
        Train(Clock& clock, const void* owner);
        virtual ~Train();
        Train(const Train&) = delete;
        Train& operator=(const Train&) = delete;

    protected:
        // The train's next event, at `when` (now at the earliest), in place of any pending one.
        void arm(Cycles when);
        void disarm() { armed_ = false; }
        // The armed event's time has come: now() is that time and quiet() holds. Events of the
        // train before `limit` may run in this call as well, each with passTo() its time:
        // nothing else runs or looks at the board before `limit` (another event is due then, or
        // the advance ends).
        virtual void arrive(Cycles limit) = 0;
        // Nobody but the owner looks at what the train's events change, now and until something
        // else happens (activity()): they may wait.
        virtual bool mayWait() { return false; }
        // now() at `when`, a later time before the limit arrive() was given.
        void passTo(Cycles when) { clock_.now_ = when; }
        // The train's own events due by now, at once: for its owner before it reads what they change.
        void catchUpNow();

    private:
        friend class Clock;
        Clock& clock_;
        const void* owner_;
        Cycles when_ = 0;
        EventId id_ = 0;
        bool armed_ = false;
    };

private:
    struct Event {
        Cycles when;
        EventId id;
        Action action;
        Wakes wakes;
        const void* owner;
    };
    void advance(Cycles when, bool mayLeave, const void* block);
    void runEvent();  // the next one
    // Runs the train's events due at its time, and those after them before `limit`.
    void run(Train& train, Cycles limit);
    // The earliest time a train other than `train` or an event is due at, and `bound`.
    Cycles limitFor(const Train& train, Cycles bound) const;
    bool ownsTrain(const void* block) const;

    Cycles now_ = 0;
    EventId nextId_ = 1;
    bool quiet_ = false;
    // Pending events, the next to run last: a handful at a time, rescheduled as often as every
    // exception, so a sorted vector whose storage is reused beats a tree of nodes allocated each
    // time.
    std::vector<Event> events_;
    std::vector<Train*> trains_;  // a handful: the buses that clock out edges
    std::uint64_t activity_ = 0;
};

}  // namespace sim
