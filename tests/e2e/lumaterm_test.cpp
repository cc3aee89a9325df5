// lumaterm end to end: the real image on the emulated board, driven through the console and the
// switches and observed through the console, the LED and the program's globals in SRAM.
#include <gtest/gtest.h>

#include <iostream>

#include "led_console.h"
#include "sim/host/host_board.h"
#include "tests/firmware/expected_console_texts.h"

namespace sim {
namespace {

using Switch = Simulation::Switch;
using expected::kHelp;
using expected::kOverflow;
using expected::kPrompt;
using expected::kRejected;

class LumatermTest : public ::testing::Test, protected e2e::LedConsole {
protected:
    LumatermTest() : LedConsole("lumaterm") {}
};

TEST_F(LumatermTest, StartsWithTheHelpAndTheFirstPrompt) {
    started();
    EXPECT_EQ(sim.consoleOutput(), kHelp + ">");
    sim.runFor(milliseconds(500));
    EXPECT_EQ(sim.ledColour(), 0);
}

TEST_F(LumatermTest, Blink8GivesHalvesOf1875WaitSteps) {
    started();
    typeExpecting("blink 8\r", kPrompt);
    EXPECT_EQ(global("delay"), 3750);
    typeExpecting("color green\r", kPrompt);
    ASSERT_TRUE(sim.waitForLed(1, milliseconds(20)));
    const Time lit = sim.now();
    ASSERT_TRUE(sim.waitForLed(0, milliseconds(3000)));
    const Time half = sim.now() - lit;
    // 1875 busy-wait milliseconds and a poll of the console and the switches each, at the reset clock.
    const double kWaitSteps = toSeconds(kResetCycle * kBusyWaitMillisecondCycles) * 1875;
    EXPECT_NEAR(toSeconds(half), kWaitSteps, kWaitSteps * 0.03);
}

TEST_F(LumatermTest, RejectedLinesStillPromptAndBlinkOnce) {
    started();
    typeExpecting("color red\r", kPrompt);
    typeExpecting("blink 0\r", kPrompt, milliseconds(2000));
    for (const char* line : {"\r", "pause\r", "start\r"}) {
        const Time from = sim.now();
        typeExpecting(line, kRejected + kPrompt);
        sim.runFor(milliseconds(5));
        EXPECT_FALSE(coloursSince(from).empty()) << "a blink cycle after " << testing::PrintToString(line);
    }
    const std::string full(29, 'z');
    typeExpecting(full + "zz\r", full + kOverflow + kPrompt, milliseconds(2000));
    EXPECT_EQ(global("color"), 4);
}

TEST_F(LumatermTest, SwitchesActOnReleaseAfterAtLeastAHundredMilliseconds) {
    started();
    typeExpecting("color red\r", kPrompt);
    const struct {
        Switch sw;
        int lit;  // the colour the press comes in, while it is lit
        int colour;
        int delay;
    } presses[] = {{Switch::SW1, 4, 5, 1000}, {Switch::SW2, 5, 5, 500}, {Switch::SW1, 5, 6, 500}};
    for (const auto& p : presses) {
        ASSERT_TRUE(sim.waitForLed(p.lit, milliseconds(2000)));
        const Time pressed = sim.now();
        sim.press(p.sw);
        sim.runFor(milliseconds(400));
        EXPECT_EQ(sim.ledColour(), 0) << "dark while held";
        sim.release(p.sw);
        sim.runFor(milliseconds(20));
        EXPECT_EQ(global("color"), p.colour);
        EXPECT_EQ(global("delay"), p.delay);
        // Nothing lit between the press and the release.
        const Time dark = firstChangeTo(0, pressed - picoseconds(1));
        ASSERT_NE(dark, Time{});
        EXPECT_LT(dark - pressed, milliseconds(5));
        sim.runFor(milliseconds(2000));
    }

    // A short press still waits out the hundred milliseconds before the change.
    sim.press(Switch::SW1);
    const Time pressed = sim.now();
    sim.runFor(milliseconds(30));
    sim.release(Switch::SW1);
    sim.runFor(milliseconds(50));
    EXPECT_EQ(global("color"), 6) << "not yet";
    ASSERT_TRUE(sim.waitForLed(7, milliseconds(100)));
    EXPECT_GE(sim.now() - pressed, kResetCycle * kBusyWaitMillisecondCycles * 100);  // a hundred busy-wait milliseconds
}

// While a switch is held nothing else runs: a typed byte waits in the receive FIFO and is echoed
// once the switch is up.
TEST_F(LumatermTest, TypingWaitsWhileASwitchIsHeld) {
    started();
    sim.press(Switch::SW2);
    sim.runFor(milliseconds(50));
    const std::size_t from = sim.consoleOutput().size();
    sim.type("z");
    sim.runFor(milliseconds(300));
    EXPECT_EQ(outputSince(from), "");
    sim.release(Switch::SW2);
    EXPECT_TRUE(sim.waitForOutput("z", milliseconds(50), from));
    EXPECT_EQ(global("delay"), 500);
}

TEST_F(LumatermTest, DeepestNestingStaysWellInsideTheStack) {
    started();
    typeExpecting("blink 4\r", kPrompt);  // 7500: halves of about 3.75 s
    typeExpecting("color red\r", kPrompt);
    typeExpecting("color blue\r", kPrompt, milliseconds(300));
    ASSERT_TRUE(sim.waitForLed(2, milliseconds(20)));
    for (const char* line : {"what\r", "blink 1234\r", "color pink\r", "\r"})
        typeExpecting(line, kRejected + kPrompt, milliseconds(1000));
    typeExpecting(std::string(31, 'q') + "\r", kOverflow + kPrompt, milliseconds(1000));
    EXPECT_EQ(sim.ledColour(), 2) << "none of them started a cycle of its own";
    const Simulation::State s = sim.state();
    ASSERT_TRUE(s.stackBytesUsed);
    RecordProperty("stack_bytes_used", std::to_string(*s.stackBytesUsed));
    std::cout << "lumaterm deepest stack use: " << *s.stackBytesUsed << " of 512 bytes\n";
    expectHealthy("at the deepest nesting");
}

TEST_F(LumatermTest, RandomBytesNeverBreakTheConsole) {
    started();
    typeExpecting("color white\r", kPrompt);
    randomBursts(20261219, 60, [this](const std::string& where) { expectHealthy(where); });
}

}  // namespace
}  // namespace sim
