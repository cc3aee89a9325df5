/*
 * Checks how a signal and the subscriptions it hands out behave together, mostly by recording
 * listener calls in a vector and comparing their order. A subscription is the handle to one
 * listener: resetting, overwriting or destroying it ends that listener. The later tests change the
 * list of listeners from inside a running emit, where an ended listener must be skipped and a new
 * one must wait for a later emit. The last one covers the optional predicate through which a
 * listener says whether the latest emit is enough for it.
 */
#include "sim/events/signal.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {
namespace {

TEST(Signal, ListenersRunInSubscriptionOrderUntilTheirSubscriptionEnds) {
    Signal<int> signal;
    std::vector<std::string> calls;
    Subscription a = signal.subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
    {
        // Lives only to the end of this block, so its destructor ends the listener and emit(2)
        // reaches a alone.
        Subscription b = signal.subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
        signal.emit(1);
    }
    signal.emit(2);
    a.reset();
    signal.emit(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2"}));
    EXPECT_TRUE(signal.empty());
}

TEST(Signal, MovedSubscriptionKeepsTheListenerAndTheOldOneEndsNothing) {
    Signal<> signal;
    int calls = 0;
    Subscription first = signal.subscribe([&] { ++calls; });
    Subscription second = std::move(first);
    // The moved-from handle no longer owns the listener, so resetting it must leave the count free
    // to reach 1 below.
    first.reset();
    signal.emit();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(second);
    EXPECT_FALSE(first);
    // Assigning an empty subscription over a live one ends the listener it held, so the next emit
    // leaves the count at 1.
    second = Subscription{};
    signal.emit();
    EXPECT_EQ(calls, 1);
}

TEST(Signal, SubscriptionOutlivingItsSignalEndsQuietly) {
    Subscription kept;
    {
        Signal<> signal;
        kept = signal.subscribe([] {});
    }
    // The signal is already destroyed here, so the handle must not reach back into it.
    kept.reset();
    EXPECT_FALSE(kept);
}

TEST(Signal, ListenersMayEndAndAddSubscriptionsWhileItEmits) {
    Signal<> signal;
    std::vector<std::string> calls;
    // Declared before the first listener, which captures it by reference and ends it during the
    // emit.
    Subscription second;
    std::optional<Subscription> late;
    Subscription first = signal.subscribe([&] {
        calls.push_back("first");
        second.reset();  // ended before its turn: not called
        // The guard adds the listener once. It is silent in the emit that adds it, so the first
        // emit records "first" and the second "first", "late".
        if (!late) late = signal.subscribe([&] { calls.push_back("late"); });
    });
    second = signal.subscribe([&] { calls.push_back("second"); });
    signal.emit();
    signal.emit();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "late"}));
}

TEST(Signal, ListenerMayEndItsOwnSubscriptionWhileItRuns) {
    Signal<> signal;
    std::vector<std::string> calls;
    Subscription once;
    once = signal.subscribe([&] {
        once.reset();
        calls.push_back("once");  // after its own ending: it still runs to its end
    });
    const Subscription always = signal.subscribe([&] { calls.push_back("always"); });
    signal.emit();
    signal.emit();
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "always", "always"}));
}

TEST(Signal, ListenerEndedInANestedEmitIsNotCalledAgainByTheOuterOne) {
    Signal<int> signal;
    std::vector<std::string> calls;
    Subscription last;
    std::optional<Subscription> added;
    const Subscription first = signal.subscribe([&](int depth) {
        calls.push_back("first" + std::to_string(depth));
        if (depth > 0) return;
        // Emit(0) records first0, then this inner emit records first1 and middle1 before the outer
        // one resumes with middle0. Only emit(2) reaches the added listener.
        signal.emit(1);  // ends `last` and adds one, neither of which the outer emit calls
    });
    const Subscription middle = signal.subscribe([&](int depth) {
        calls.push_back("middle" + std::to_string(depth));
        if (depth == 1) {
            last.reset();
            added = signal.subscribe([&](int d) { calls.push_back("added" + std::to_string(d)); });
        }
    });
    last = signal.subscribe([&](int depth) { calls.push_back("last" + std::to_string(depth)); });
    signal.emit(0);
    signal.emit(2);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"first0", "first1", "middle1", "middle0", "first2", "middle2", "added2"}));
}

TEST(Signal, AListenerThatThrowsLeavesTheSignalWhole) {
    Signal<> signal;
    std::vector<std::string> calls;
    Subscription ended;
    const Subscription thrower = signal.subscribe([&] {
        calls.push_back("thrower");
        ended.reset();
        // Throws only on the first emit, when the vector holds one entry. By then the other
        // listener is ended, so the second emit records "thrower" and "after".
        if (calls.size() == 1) throw std::runtime_error("model fault");
    });
    ended = signal.subscribe([&] { calls.push_back("ended"); });
    const Subscription after = signal.subscribe([&] { calls.push_back("after"); });
    EXPECT_THROW(signal.emit(), std::runtime_error);
    signal.emit();
    EXPECT_EQ(calls, (std::vector<std::string>{"thrower", "thrower", "after"}));
    EXPECT_FALSE(signal.empty());
}

TEST(Signal, NeedsOnlyTheLatestEmitWhileEveryLiveListenerSaysSo) {
    Signal<> signal;
    EXPECT_TRUE(signal.latestOnly()) << "nobody listens";
    bool idle = true;
    Subscription keeper = signal.subscribe([] {}, [&] { return idle; });
    EXPECT_TRUE(signal.latestOnly());
    idle = false;
    EXPECT_FALSE(signal.latestOnly()) << "asked each time, not once";
    idle = true;
    Subscription every = signal.subscribe([] {});
    EXPECT_FALSE(signal.latestOnly()) << "a listener that gave no word needs every emit";
    every.reset();
    EXPECT_TRUE(signal.latestOnly());
    // One ended while an emit runs stays in the list until it returns, but no longer counts.
    Subscription ending = signal.subscribe([] {});
    const Subscription ender = signal.subscribe(
        [&] {
            ending.reset();
            // The ending listener gave no predicate and would make this false if it still counted;
            // the two left both answer true.
            EXPECT_TRUE(signal.latestOnly());
        },
        [] { return true; });
    signal.emit();
    keeper.reset();
}

}  // namespace
}  // namespace sim
