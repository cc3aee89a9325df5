// Simulated time: events run in time order at their own time, time never goes back.
#include "sim/time/clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace sim {
namespace {

class ClockTest : public ::testing::Test {
protected:
    // Schedules an event that records its name and the time it ran at.
    Clock::EventId record(Cycles when, char name) {
        return clock.schedule(when, [this, name] { ran.emplace_back(name, clock.now()); });
    }

    Clock clock;
    std::vector<std::pair<char, Cycles>> ran;
};

TEST_F(ClockTest, EventsRunInTimeOrderEachAtItsTime) {
    record(30, 'd');
    record(10, 'a');
    record(20, 'b');
    record(20, 'c');  // same time: after the one scheduled first
    EXPECT_EQ(clock.nextEvent(), 10u);
    clock.advanceTo(25);
    const std::vector<std::pair<char, Cycles>> expected{{'a', 10}, {'b', 20}, {'c', 20}};
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(clock.now(), 25u);
    EXPECT_EQ(clock.nextEvent(), 30u);
    clock.advanceBy(5);  // an event due exactly at the new time runs
    EXPECT_EQ(ran.back(), std::pair('d', Cycles{30}));
    EXPECT_FALSE(clock.nextEvent());
}

TEST_F(ClockTest, CancelledEventNeverRuns) {
    const auto a = record(10, 'a');
    record(20, 'b');
    clock.cancel(a);
    clock.cancel(a);  // twice, or an id that has run: nothing happens
    clock.advanceTo(30);
    EXPECT_EQ(ran, (std::vector<std::pair<char, Cycles>>{{'b', 20}}));
}

TEST_F(ClockTest, TimeNeverGoesBack) {
    clock.advanceTo(100);
    clock.advanceTo(50);
    EXPECT_EQ(clock.now(), 100u);
    record(40, 'a');  // already past: runs at the next advance, at the present time
    clock.advanceBy(0);
    EXPECT_EQ(ran, (std::vector<std::pair<char, Cycles>>{{'a', 100}}));
}

TEST_F(ClockTest, EventScheduledByAnEventRunsInTheSameAdvanceWhenDue) {
    clock.schedule(10, [this] {
        clock.scheduleIn(5, [this] { ran.emplace_back('b', clock.now()); });
        clock.scheduleIn(50, [this] { ran.emplace_back('c', clock.now()); });
    });
    clock.advanceTo(20);
    EXPECT_EQ(ran, (std::vector<std::pair<char, Cycles>>{{'b', 15}}));
    EXPECT_EQ(clock.nextEvent(), 60u);
}

TEST_F(ClockTest, QuietEventsRunInOrderButAreNotTheNextToWakeTheCore) {
    std::vector<bool> quiet;
    const auto quietAt = [&](Cycles when, char name) {
        clock.schedule(
            when,
            [this, &quiet, name] {
                ran.emplace_back(name, clock.now());
                quiet.push_back(clock.quiet());
            },
            Clock::Wakes::Nothing);
    };
    quietAt(10, 'a');
    quietAt(20, 'b');
    clock.schedule(25, [this, &quiet] {
        ran.emplace_back('c', clock.now());
        quiet.push_back(clock.quiet());
    });
    quietAt(30, 'd');
    EXPECT_EQ(clock.nextEvent(), 25u) << "the core runs on past the quiet ones";
    clock.advanceTo(40);
    EXPECT_EQ(ran, (std::vector<std::pair<char, Cycles>>{{'a', 10}, {'b', 20}, {'c', 25}, {'d', 30}}));
    EXPECT_EQ(quiet, (std::vector<bool>{true, true, false, true}));
    EXPECT_FALSE(clock.quiet());
    quietAt(50, 'e');
    EXPECT_FALSE(clock.nextEvent()) << "only a quiet one left";
}

// A train of events at the given times, recording each arrival as 't' with its time, and the
// limit it was given; with `folds`, an arrival also takes the events before the limit.
class RecordingTrain : public Clock::Train {
public:
    RecordingTrain(Clock& clock, const void* owner, std::vector<std::pair<char, Cycles>>& ran)
        : Train(clock, owner), clock_(clock), ran_(ran) {}

    void start(std::vector<Cycles> times) {
        times_ = std::move(times);
        next_ = 0;
        arm(times_[0]);
    }
    void catchUp() { catchUpNow(); }

    bool folds = false, waits = false;
    std::vector<Cycles> limits;
    std::vector<bool> quiet;

private:
    void arrive(Cycles limit) override {
        limits.push_back(limit);
        quiet.push_back(clock_.quiet());
        ran_.emplace_back('t', clock_.now());
        ++next_;
        while (folds && next_ < times_.size() && times_[next_] < limit) {
            passTo(times_[next_++]);
            ran_.emplace_back('t', clock_.now());
        }
        if (next_ < times_.size()) arm(times_[next_]);
    }
    bool mayWait() override { return waits; }

    Clock& clock_;
    std::vector<std::pair<char, Cycles>>& ran_;
    std::vector<Cycles> times_;
    std::size_t next_ = 0;
};

TEST_F(ClockTest, ATrainsEventsRunAmongTheEventsAsIfScheduledWhenArmed) {
    RecordingTrain train(clock, nullptr, ran);
    record(10, 'a');  // before the train's event at the same time: scheduled first
    train.start({10, 20, 40});
    record(10, 'b');
    record(20, 'c');  // scheduled before the train's second event was armed, at the first
    EXPECT_EQ(clock.nextEvent(), 10u);
    clock.advanceTo(45);
    EXPECT_EQ(ran,
              (std::vector<std::pair<char, Cycles>>{{'a', 10}, {'t', 10}, {'b', 10}, {'c', 20}, {'t', 20}, {'t', 40}}));
    EXPECT_EQ(train.quiet, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(clock.now(), 45u);
    EXPECT_FALSE(clock.nextEvent()) << "a train's events do not wake the core";
    // Armed for now, it comes before the events already due now.
    record(45, 'd');
    train.start({45});
    clock.advanceBy(0);
    EXPECT_EQ(ran.back(), std::pair('d', Cycles{45}));
    EXPECT_EQ(ran[ran.size() - 2], std::pair('t', Cycles{45}));
}

TEST_F(ClockTest, ATrainMayTakeItsLaterEventsUpToTheNextThingDue) {
    RecordingTrain train(clock, nullptr, ran);
    train.folds = true;
    train.start({10, 12, 15, 30, 31, 50});
    record(30, 'a');
    clock.advanceTo(40);
    // Up to the event at 30, which comes before the train's own at 30; then up to the end.
    EXPECT_EQ(train.limits, (std::vector<Cycles>{30, 41}));
    EXPECT_EQ(ran,
              (std::vector<std::pair<char, Cycles>>{{'t', 10}, {'t', 12}, {'t', 15}, {'a', 30}, {'t', 30}, {'t', 31}}));
    EXPECT_EQ(clock.now(), 40u);
}

TEST_F(ClockTest, ATrainNobodyElseWatchesWaitsUntilSomeoneElseLooks) {
    int owner = 0, other = 0;
    RecordingTrain train(clock, &owner, ran);
    train.waits = true;
    const auto activity = [this] { return clock.activity(); };
    train.start({10, 20});
    std::uint64_t before = activity();
    clock.advanceFor(15, &owner);
    EXPECT_TRUE(ran.empty()) << "left behind by an access of its owner";
    EXPECT_TRUE(clock.behind());
    EXPECT_EQ(activity(), before);
    clock.schedule(
        16, [this] { ran.emplace_back('o', clock.now()); }, Clock::Wakes::Core, &owner);
    clock.advanceFor(17, nullptr);
    EXPECT_EQ(ran, (std::vector<std::pair<char, Cycles>>{{'o', 16}})) << "its owner's event passes it";
    EXPECT_EQ(activity(), before);
    train.catchUp();
    EXPECT_EQ(ran.back(), std::pair('t', Cycles{10})) << "caught up at its own time";
    EXPECT_EQ(clock.now(), 17u);
    EXPECT_FALSE(clock.behind());
    // Anyone else looking catches it up first; all but a plain catch-up count as activity.
    const struct {
        const char* name;
        std::function<void()> look;
        bool activity;
    } looks[] = {
        {"another block's access", [&] { clock.advanceFor(clock.now() + 20, &other); }, true},
        {"a full advance", [&] { clock.advanceTo(clock.now() + 20); }, true},
        {"another block's event",
         [&] {
             clock.schedule(clock.now() + 15, [] {});
             clock.advanceFor(clock.now() + 20, &owner);
         },
         true},
        {"catchUp()",
         [&] {
             clock.advanceFor(clock.now() + 20, &owner);
             EXPECT_TRUE(clock.behind());
             clock.catchUp();
         },
         false},
    };
    for (const auto& l : looks) {
        train.start({clock.now() + 10});
        ran.clear();
        before = activity();
        l.look();
        EXPECT_EQ(ran.size(), 1u) << l.name;
        EXPECT_FALSE(clock.behind()) << l.name;
        EXPECT_EQ(activity() > before, l.activity) << l.name;
    }
    // One that needs each of its events seen at once is never left behind.
    train.waits = false;
    train.start({clock.now() + 10});
    ran.clear();
    clock.advanceFor(clock.now() + 20, &owner);
    EXPECT_EQ(ran.size(), 1u);
}

}  // namespace
}  // namespace sim
