// The fast engine changes nothing but host time: each image, with the same inputs, reaches the
// same instruction count, registers, memory, exceptions and LED changes with it on or off, and
// it did run a good part of the instructions, and counted the passes of busy-wait loops and of
// threads incrementing a counter in memory at once.
#include <functional>

#include "sim/devices/serial_console/serial_console.h"
#include "tests/core/emulated_board.h"

namespace sim::test {
namespace {

struct Outcome {
    std::uint64_t instructions;
    std::uint64_t fastInstructions;
    std::uint64_t forwarded;
    Emulator::CoreRegisters registers;
    std::uint64_t exceptions;
    std::vector<RgbLed::Change> led;
    std::vector<std::uint32_t> words;                   // every word of the globals named in the case
    std::vector<std::pair<Cycles, std::uint8_t>> sent;  // UART0 transmissions
};

struct FastCase {
    const char* image;
    std::function<void(EmulatedBoard&)> drive;  // inputs and runs, the same in both runs
    std::vector<const char*> words;
    double fastShare;  // at least this part of the instructions ran on the fast engine
    bool loops;        // spends time in loops whose passes are counted at once
};

void PrintTo(const FastCase& c, std::ostream* os) { *os << c.image; }

Outcome runCase(const FastCase& c, bool fast) {
    EmulatedBoard run(c.image);
    run.emu.setFastEngine(fast);
    Outcome out{};
    Board& board = *run.board;
    const auto sent =
        board.uart0.transmitted.subscribe([&](Cycles at, std::uint8_t byte) { out.sent.emplace_back(at, byte); });
    c.drive(run);
    out.instructions = run.emu.instructions();
    out.fastInstructions = run.emu.fastInstructions();
    out.forwarded = run.emu.forwardedInstructions();
    out.registers = run.emu.coreRegisters();
    out.exceptions = run.emu.exceptionsTaken();
    out.led = board.device<RgbLed>("RGB LED").history();
    for (const char* name : c.words) {
        const ElfImage::Symbol* symbol = run.emu.image().findSymbol(name);
        if (!symbol) throw std::runtime_error(std::string("no symbol ") + name);
        for (std::uint32_t offset = 0; offset < std::max<std::uint32_t>(symbol->size, 4); offset += 4)
            out.words.push_back(run.emu.readWord(symbol->value + offset));
    }
    return out;
}

class FastEngine : public ::testing::TestWithParam<FastCase> {};

TEST_P(FastEngine, SameOutcomeAsThePreciseEngineAlone) {
    const FastCase& c = GetParam();
    const Outcome precise = runCase(c, false);
    const Outcome fast = runCase(c, true);
    EXPECT_EQ(precise.fastInstructions, 0u);
    EXPECT_EQ(fast.forwarded > 0, c.loops);
    EXPECT_GE(static_cast<double>(fast.fastInstructions), c.fastShare * static_cast<double>(fast.instructions));
    EXPECT_EQ(fast.instructions, precise.instructions);
    EXPECT_EQ(fast.registers, precise.registers);
    EXPECT_EQ(fast.exceptions, precise.exceptions);
    EXPECT_EQ(fast.words, precise.words);
    EXPECT_EQ(fast.sent, precise.sent);
    ASSERT_EQ(fast.led.size(), precise.led.size());
    for (std::size_t i = 0; i < fast.led.size(); ++i) {
        EXPECT_EQ(fast.led[i].at, precise.led[i].at) << "change " << i;
        EXPECT_EQ(fast.led[i].colour, precise.led[i].colour) << "change " << i;
    }
}

void sampleWithPresses(EmulatedBoard& run) {
    run.emu.runUntil(milliseconds(200));
    run.board->device<PushSwitch>("SW1").press();
    run.emu.runUntil(milliseconds(350));
    run.board->device<PushSwitch>("SW1").release();
    run.emu.runUntil(milliseconds(1500));
    run.board->device<PushSwitch>("SW2").press();
    run.emu.runUntil(milliseconds(1700));
    run.board->device<PushSwitch>("SW2").release();
    run.emu.runUntil(milliseconds(3000));
}

// Runs of a prime number of cycles, so that stops land everywhere in blocks and handlers.
std::function<void(EmulatedBoard&)> inSteps(Cycles end, Cycles step) {
    return [end, step](EmulatedBoard& run) {
        while (run.emu.now() < end) run.emu.runUntil(std::min(end, run.emu.now() + step));
    };
}

std::function<void(EmulatedBoard&)> runTo(Cycles end) {
    return [end](EmulatedBoard& run) { run.emu.runUntil(end); };
}

// A colour command typed after the prompt sets the console blinking.
void blinkRed(EmulatedBoard& run) {
    run.emu.runUntil(milliseconds(300));
    run.board->device<SerialConsole>("console").type("color red\r");
    run.emu.runUntil(milliseconds(2500));
}

void echoTyped(EmulatedBoard& run) {
    Board& board = *run.board;
    const std::string typed = "fast";
    for (std::size_t i = 0; i < typed.size(); ++i)
        board.clock.schedule(milliseconds(5 + 2 * i), [&board, c = typed[i]] { board.uart0.receive(c); });
    run.emu.runUntil(milliseconds(20));
}

INSTANTIATE_TEST_SUITE_P(
    Images, FastEngine,
    ::testing::Values(
        FastCase{"sample", sampleWithPresses, {"i", "delay"}, 0.9, true},
        // Check loops with an IT block, interrupted before each of its instructions.
        FastCase{"systick_msp", runTo(milliseconds(5)), {"ticks", "loops"}, 0.5, false},
        FastCase{"systick_fp", inSteps(milliseconds(3), 37), {"ticks", "loops"}, 0.02, false},
        FastCase{"systick_psp", runTo(milliseconds(5)), {"ticks", "loops"}, 0.5, false},
        FastCase{"it_blocks",
                 runTo(milliseconds(5)),
                 {"ticks", "itTicks", "itPositions", "loops", "faultResult"},
                 0.5,
                 false},
        FastCase{"it_blocks", inSteps(milliseconds(3), 37), {"ticks", "itTicks", "loops"}, 0.2, false},
        FastCase{"exclusive_monitor",
                 runTo(milliseconds(5)),
                 {"ticks", "passes", "straddles", "succeededAcross"},
                 0.5,
                 false},
        FastCase{"systick_switch", runTo(milliseconds(10)), {"switches", "passes"}, 0.5, true},
        FastCase{"one_thread", inSteps(milliseconds(5), 997), {"passes"}, 0.5, true},
        FastCase{"sleep_systick", runTo(milliseconds(40)), {"ticks", "idleWakes", "wfeTicksAsleep"}, 0.1, false},
        FastCase{"uart_echo", echoTyped, {}, 0.0, false},
        // Busy-wait loops: the LED console's millisecond, then one for each branch condition.
        FastCase{"lumaterm", blinkRed, {}, 0.5, true},
        FastCase{"counting_loops", runTo(milliseconds(20)), {"rounds", "counters"}, 0.9, true},
        FastCase{"counting_loops", inSteps(milliseconds(5), 997), {"rounds", "counters"}, 0.9, true},
        FastCase{"faults", runTo(milliseconds(1)), {"faultKind"}, 0.0, false}),
    [](const auto& info) { return std::string(info.param.image) + "_" + std::to_string(info.index); });

}  // namespace
}  // namespace sim::test
