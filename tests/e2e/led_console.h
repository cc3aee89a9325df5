#pragma once
// End-to-end helpers for the LED consoles: a simulation of one image with the program's globals
// read from its memory by symbol, typing that waits for the echo, and the console's fixed texts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "process.h"
#include "sim/api/simulation.h"
#include "sim/devices/keypad/keypad.h"
#include "sim/devices/seven_segment/seven_segment.h"
#include "tests/firmware/expected_console_texts.h"

namespace e2e {

// The share of the 512-byte start-up stack a program may use at most.
inline constexpr std::uint32_t kStackBound = 512 * 3 / 4;

class LedConsole {
public:
    explicit LedConsole(const std::string& program) : sim(firmwareImage(program)) {}

    // The int global with this name, read from SRAM.
    int global(std::string_view name) const {
        const auto address = sim.emulator().image().symbol(name);
        EXPECT_TRUE(address) << name;
        return address ? static_cast<int>(sim.emulator().readWord(*address)) : 0;
    }

    // Waits for the first prompt after the help text.
    void started() { ASSERT_TRUE(sim.waitForOutput(expected::kHelp + ">", sim::milliseconds(100))); }

    // Types text at a person's pace, one byte every kKeystroke (the programs read one byte per
    // pass or wait step, and a display refresh takes 8 ms), and waits until the console output
    // after the present end contains `expect`.
    static constexpr sim::Time kKeystroke = sim::milliseconds(12);
    void typeExpecting(std::string_view text, std::string_view expect, sim::Time within = sim::milliseconds(200)) {
        const std::size_t from = sim.consoleOutput().size();
        for (const char c : text) {
            sim.type({&c, 1});
            sim.runFor(kKeystroke);
        }
        ASSERT_TRUE(sim.waitForOutput(expect, within, from))
            << "after typing " << testing::PrintToString(std::string(text)) << ": "
            << testing::PrintToString(sim.consoleOutput().substr(from));
    }

    // Console output since index `from`.
    std::string outputSince(std::size_t from) const { return sim.consoleOutput().substr(from); }

    // LED colours shown since `from` (model time), in order.
    std::vector<int> coloursSince(sim::Time from) const {
        std::vector<int> colours;
        for (const sim::RgbLed::Change& c : sim.ledHistory())
            if (c.at > from) colours.push_back(c.colour);
        return colours;
    }

    // Time of the first LED change to `colour` after `from`, or 0s.
    sim::Time firstChangeTo(int colour, sim::Time from) const {
        for (const sim::RgbLed::Change& c : sim.ledHistory())
            if (c.at > from && c.colour == colour) return c.at;
        return {};
    }

    // Checks what must hold at every moment of any run: no fault, the stack inside its bound.
    void expectHealthy(const std::string& where) const {
        const sim::Simulation::State s = sim.state();
        EXPECT_FALSE(s.inFaultHandler) << where;
        EXPECT_FALSE(s.inDefaultHandler) << where;
        EXPECT_FALSE(s.lockedUp) << where;
        ASSERT_TRUE(s.stackBytesUsed) << where;
        EXPECT_LE(*s.stackBytesUsed, kStackBound) << where;
        const int colour = global("color");
        EXPECT_GE(colour, 0) << where;
        EXPECT_LE(colour, 7) << where;
    }

    // Random console bytes of all 256 values in bursts longer than the receive FIFO, with lines
    // far past the limit and carriage returns among them; `check` runs after every burst.
    template <typename Check>
    void randomBursts(unsigned seed, int bursts, Check check) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> byte(0, 255), length(17, 80), pause(1, 300);
        for (int n = 0; n < bursts; ++n) {
            std::string burst;
            const int size = length(random);
            for (int k = 0; k < size; ++k) burst.push_back(static_cast<char>(byte(random)));
            if (n % 3 == 0) burst.push_back('\r');
            sim.type(burst);
            sim.runFor(sim::milliseconds(pause(random)));
            check("burst " + std::to_string(n));
        }
    }

    sim::Simulation sim;
};

}  // namespace e2e
