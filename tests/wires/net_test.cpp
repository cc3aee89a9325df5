// A net's level from the drives of everyone on it, and its report of contention.
#include "sim/wires/net.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace sim {
namespace {

// Each entry of drives belongs to a party of its own on the net.
struct NetCase {
    const char* name;
    std::vector<Drive> drives;
    Level level;
    bool contended;
};

// A driver beats a pull, so U with L is low without contention. Opposite pulls cancel out to
// Floating and are not contention either. Opposite drivers are, and the level is then Low whatever
// the order of the parties: {H, L} and {L, U, H} give the same.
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
        // A new net for each case, since parties stay attached and their drives would add up from
        // case to case.
        Clock clock;
        Net net(clock, "PB0");
        for (const Drive d : c.drives) net.set(net.attach("party"), d);
        EXPECT_EQ(net.level(), c.level) << c.name;
        EXPECT_EQ(net.contended(), c.contended) << c.name;
    }
}

// Three reports are expected from four calls of set: high at cycle 0, contention at cycle 100, and
// its end at cycle 200. Driving high over the pull-up changes neither level nor contention and
// reports nothing.
TEST(Net, ChangesCarryTheirTimeAndContentionNamesTheDrivers) {
    Clock clock;
    Net net(clock, "PF4");
    const Net::Party chip = net.attach("PF4");
    const Net::Party sw = net.attach("SW1");
    std::vector<Net::Change> seen;
    const Subscription listening = net.changed.subscribe([&](const Net::Change& c) { seen.push_back(c); });
    net.set(chip, Drive::PullUp);
    clock.advanceToCycle(100);
    net.set(chip, Drive::High);  // still high: no change
    net.set(sw, Drive::Low);
    EXPECT_EQ(net.drivers(), "PF4 high, SW1 low");
    clock.advanceToCycle(200);
    net.set(sw, Drive::None);
    // Stops the test here if the count is wrong, as the lines below index the vector.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].level, Level::High);
    EXPECT_EQ(seen[0].at, Time{});
    EXPECT_TRUE(seen[1].contended);
    EXPECT_EQ(seen[1].at, kResetCycle * 100);
    EXPECT_FALSE(seen[2].contended);
    // With the switch released the chip's own high drive is left, so the level returns without the
    // chip doing anything.
    EXPECT_EQ(seen[2].level, Level::High);
    EXPECT_EQ(seen[2].at, kResetCycle * 200);
}

// A party's drive: a level, or a voltage it holds the net at.
struct AnalogDrive {
    // Used only when volts is empty; in {N, 1.2} the N merely fills the place.
    Drive drive = Drive::None;
    std::optional<double> volts = std::nullopt;
};

// Voltages are clamped to the range from 0 to the supply, and where drivers disagree the lowest
// wins: 1.0 against 0.5 gives 0.5. Contention comes from differing voltages, not from the number
// of drivers, so an output high beside a held supply voltage is none. A held voltage at the
// threshold reads High, while two opposite pulls at half the supply stay Floating.
TEST(Net, VoltageFromHeldVoltagesLevelsAndPulls) {
    constexpr Drive N = Drive::None, L = Drive::Low, H = Drive::High, U = Drive::PullUp, D = Drive::PullDown;
    const struct {
        const char* name;
        std::vector<AnalogDrive> drives;
        double volts;
        Level level;
        bool contended;
    } cases[] = {
        {"nobody: a floating net reads 0 V", {{N}, {N}}, 0.0, Level::Floating, false},
        {"a pull-up", {{U}}, kSupplyVolts, Level::High, false},
        {"a pull-down", {{D}}, 0.0, Level::Low, false},
        {"opposite pulls divide the supply", {{U}, {D}}, kSupplyVolts / 2, Level::Floating, false},
        {"an output high", {{H}}, kSupplyVolts, Level::High, false},
        {"a held voltage over a pull-up", {{U}, {N, 1.2}}, 1.2, Level::Low, false},
        {"a held voltage at half the supply reads high",
         {{N, kHighThresholdVolts}},
         kHighThresholdVolts,
         Level::High,
         false},
        {"a held voltage just below half reads low", {{N, 1.6}}, 1.6, Level::Low, false},
        {"above the supply is clamped to it", {{N, 5.0}}, kSupplyVolts, Level::High, false},
        {"below ground is clamped to it", {{N, -1.0}}, 0.0, Level::Low, false},
        {"an output high against a held 2 V: the lower wins", {{H}, {N, 2.0}}, 2.0, Level::High, true},
        {"an output high agreeing with a held supply", {{H}, {N, kSupplyVolts}}, kSupplyVolts, Level::High, false},
        {"two held voltages that differ", {{N, 1.0}, {N, 0.5}}, 0.5, Level::Low, true},
        {"an output low against a held 1 V", {{L}, {N, 1.0}}, 0.0, Level::Low, true},
    };
    for (const auto& c : cases) {
        Clock clock;
        Net net(clock, "PE3");
        for (const AnalogDrive& d : c.drives) {
            const Net::Party party = net.attach("party");
            // A party either holds a voltage or has a drive, so just one of the two calls is made
            // for it.
            if (d.volts)
                net.setVoltage(party, *d.volts);
            else
                net.set(party, d.drive);
        }
        EXPECT_DOUBLE_EQ(net.voltage(), c.volts) << c.name;
        EXPECT_EQ(net.level(), c.level) << c.name;
        EXPECT_EQ(net.contended(), c.contended) << c.name;
    }
}

TEST(Net, AHeldVoltageEndsWithTheNextDriveAndNamesItsVolts) {
    Clock clock;
    Net net(clock, "PE3");
    const Net::Party wiper = net.attach("POT1 wiper");
    const Net::Party chip = net.attach("PE3");
    std::vector<Level> levels;
    const Subscription listening = net.changed.subscribe([&](const Net::Change& c) { levels.push_back(c.level); });
    net.setVoltage(wiper, 2.5);
    net.setVoltage(wiper, 3.0);  // still high: no change of level
    // The chip is attached but drives nothing yet, so only the wiper is named, its voltage written
    // with two decimals.
    EXPECT_EQ(net.drivers(), "POT1 wiper 3.00 V");
    // The held 3.0 V outweighs this pull, so the level stays high. It falls only when the wiper
    // lets go in the next call and the pull-down is left alone, which makes the second and last
    // entry in levels.
    net.set(chip, Drive::PullDown);
    net.set(wiper, Drive::None);
    EXPECT_DOUBLE_EQ(net.voltage(), 0.0);
    EXPECT_EQ(levels, (std::vector<Level>{Level::High, Level::Low}));
}

}  // namespace
}  // namespace sim
