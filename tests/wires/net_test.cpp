// A net's level from the drives of everyone on it, and its report of contention.
#include "sim/wires/net.h"

#include <gtest/gtest.h>

#include <vector>

namespace sim {
namespace {

struct NetCase {
    const char* name;
    std::vector<Drive> drives;
    Level level;
    bool contended;
};

TEST(Net, LevelFromEveryPartysDrive) {
    constexpr Drive N = Drive::None, L = Drive::Low, H = Drive::High, U = Drive::PullUp, D = Drive::PullDown;
    const NetCase cases[] = {
        {"nobody", {N, N}, Level::Floating, false},
        {"a pull-up", {U, N}, Level::High, false},
        {"a pull-down", {N, D}, Level::Low, false},
        {"opposite pulls", {U, D}, Level::Floating, false},
        {"driven low over a pull-up", {U, L}, Level::Low, false},
        {"driven high over a pull-down", {H, D}, Level::High, false},
        {"two drivers agreeing", {H, H, U}, Level::High, false},
        {"a switch pressed against an output at 1", {H, L}, Level::Low, true},
        {"opposite drivers and a pull", {L, U, H}, Level::Low, true},
    };
    for (const NetCase& c : cases) {
        Clock clock;
        Net net(clock, "PB0");
        for (const Drive d : c.drives) net.set(net.attach("party"), d);
        EXPECT_EQ(net.level(), c.level) << c.name;
        EXPECT_EQ(net.contended(), c.contended) << c.name;
    }
}

TEST(Net, ChangesCarryTheirTimeAndContentionNamesTheDrivers) {
    Clock clock;
    Net net(clock, "PF4");
    const Net::Party chip = net.attach("PF4");
    const Net::Party sw = net.attach("SW1");
    std::vector<Net::Change> seen;
    const Subscription listening = net.changed.subscribe([&](const Net::Change& c) { seen.push_back(c); });
    net.set(chip, Drive::PullUp);
    clock.advanceTo(100);
    net.set(chip, Drive::High);  // still high: no change
    net.set(sw, Drive::Low);
    EXPECT_EQ(net.drivers(), "PF4 high, SW1 low");
    clock.advanceTo(200);
    net.set(sw, Drive::None);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].level, Level::High);
    EXPECT_EQ(seen[0].at, 0u);
    EXPECT_TRUE(seen[1].contended);
    EXPECT_EQ(seen[1].at, 100u);
    EXPECT_FALSE(seen[2].contended);
    EXPECT_EQ(seen[2].level, Level::High);
    EXPECT_EQ(seen[2].at, 200u);
}

}  // namespace
}  // namespace sim
