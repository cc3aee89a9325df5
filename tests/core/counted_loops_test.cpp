// Loop counting changes nothing but host time: each image, with the same inputs, reaches the
// same instruction count, cycles, registers, memory, exceptions and LED changes with it on or
// off, and it did count the passes of busy-wait and delay loops and of threads incrementing a
// counter in memory at once where the image has them.
#include <functional>

#include "sim/devices/serial_console/serial_console.h"
#include "tests/core/emulated_board.h"

namespace sim::test {
namespace {

struct CountedRun {
    std::uint64_t instructions;
    std::uint64_t cycles;
    std::uint64_t counted;
    Emulator::CoreRegisters registers;
    std::uint64_t exceptions;
    std::vector<RgbLed::Change> led;
    std::vector<std::uint32_t> words;                 // every word of the globals named in the case
    std::vector<std::pair<Time, std::uint8_t>> sent;  // UART0 transmissions
};

struct CountedLoopCase {
    const char* image;
    std::function<void(EmulatedBoard&)> drive;  // inputs and runs, the same in both runs
    std::vector<const char*> words;
    bool loops;  // spends time in loops whose passes are counted at once
};

void PrintTo(const CountedLoopCase& c, std::ostream* os) { *os << c.image; }

CountedRun runCase(const CountedLoopCase& c, bool counting) {
    EmulatedBoard run(c.image);
    run.emu.setLoopCounting(counting);
    CountedRun out{};
    Board& board = *run.board;
    const auto sent =
        board.uart0.transmitted.subscribe([&](Time at, std::uint8_t byte) { out.sent.emplace_back(at, byte); });
    c.drive(run);
    out.instructions = run.emu.instructions();
    out.cycles = run.emu.cycles();
    out.counted = run.emu.countedInstructions();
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

class CountedLoops : public ::testing::TestWithParam<CountedLoopCase> {};

TEST_P(CountedLoops, SameOutcomeAsRunningEveryPass) {
    const CountedLoopCase& c = GetParam();
    const CountedRun precise = runCase(c, false);
    const CountedRun fast = runCase(c, true);
    EXPECT_EQ(precise.counted, 0u);
    EXPECT_EQ(fast.counted > 0, c.loops);
    EXPECT_EQ(fast.instructions, precise.instructions);
    EXPECT_EQ(fast.cycles, precise.cycles);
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
std::function<void(EmulatedBoard&)> inSteps(Time end, Cycles step) {
    return [end, step](EmulatedBoard& run) {
        while (run.emu.now() < end) run.emu.runUntil(std::min(end, run.emu.now() + kResetCycle * step));
    };
}

std::function<void(EmulatedBoard&)> runTo(Time end) {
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
    Images, CountedLoops,
    ::testing::Values(
        CountedLoopCase{"sample", sampleWithPresses, {"i", "delay"}, true},
        // Check loops with an IT block, interrupted before each of its instructions.
        CountedLoopCase{"systick_msp", runTo(milliseconds(5)), {"ticks", "loops"}, false},
        CountedLoopCase{"systick_fp", inSteps(milliseconds(3), 37), {"ticks", "loops"}, false},
        CountedLoopCase{"systick_psp", runTo(milliseconds(5)), {"ticks", "loops"}, false},
        CountedLoopCase{
            "it_blocks", runTo(milliseconds(5)), {"ticks", "itTicks", "itPositions", "loops", "faultResult"}, false},
        CountedLoopCase{"it_blocks", inSteps(milliseconds(3), 37), {"ticks", "itTicks", "loops"}, false},
        CountedLoopCase{
            "exclusive_monitor", runTo(milliseconds(5)), {"ticks", "passes", "straddles", "succeededAcross"}, false},
        CountedLoopCase{"systick_switch", runTo(milliseconds(10)), {"switches", "passes"}, true},
        CountedLoopCase{"one_thread", inSteps(milliseconds(5), 997), {"passes"}, true},
        CountedLoopCase{"sleep_systick", runTo(milliseconds(40)), {"ticks", "idleWakes", "wfeTicksAsleep"}, false},
        CountedLoopCase{"uart_echo", echoTyped, {}, false},
        // Busy-wait loops: the LED console's millisecond, then one for each branch condition.
        CountedLoopCase{"lumaterm", blinkRed, {}, true},
        CountedLoopCase{"counting_loops", runTo(milliseconds(20)), {"rounds", "counters"}, true},
        CountedLoopCase{"counting_loops", inSteps(milliseconds(5), 997), {"rounds", "counters"}, true},
        // The fault handler's endless loop repeats its passes.
        CountedLoopCase{"faults", runTo(milliseconds(1)), {"faultKind"}, true}),
    [](const auto& info) { return std::string(info.param.image) + "_" + std::to_string(info.index); });

}  // namespace
}  // namespace sim::test
