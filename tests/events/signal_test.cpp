/*
 * Checks how a signal calls its listeners and how the subscription handed out for each one decides
 * how long it stays connected. The tests record calls in order and compare the whole record, so a
 * missing, extra or misplaced call shows. The later ones change subscriptions from inside a
 * running listener.
 */
#include "sim/events/signal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sim {
namespace {

TEST(Signal, ListenersRunInSubscriptionOrderUntilTheirSubscriptionEnds) {
    Signal<int> signal;
    std::vector<std::string> calls;
    Subscription a = signal.subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
    {
        // Ends with this block, so the second emission reaches only the first listener and the
        // third reaches none.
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
    first.reset();
    signal.emit();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(second);
    EXPECT_FALSE(first);
    // Assigning an empty subscription over a live one ends the listener it held.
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
    // The signal is already destroyed, so ending the subscription must not reach back into it.
    kept.reset();
    EXPECT_FALSE(kept);
}

TEST(Signal, ListenersMayEndAndAddSubscriptionsWhileItEmits) {
    Signal<> signal;
    std::vector<std::string> calls;
    Subscription second;
    std::optional<Subscription> late;
    Subscription first = signal.subscribe([&] {
        calls.push_back("first");
        second.reset();  // ended before its turn: not called
        // A listener added during an emission waits for the next one, so "late" appears once after
        // two emissions.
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
    // Declared before it is assigned so that the listener can capture it by reference.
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

}  // namespace
}  // namespace sim
