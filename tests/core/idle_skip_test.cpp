// Idle skipping changes nothing but host time: the echo console, idle between bytes arriving at
// set times, reaches the same state and echoes the same bytes at the same times with it on or off.
#include <array>
#include <cstring>

#include "tests/core/emulated_board.h"

namespace sim::test {
namespace {

struct Echo {
    Time at;
    std::uint8_t byte;
    bool operator==(const Echo&) const = default;
};

struct ConsoleRun {
    std::uint64_t instructions;
    std::uint64_t skipped;
    Emulator::CoreRegisters registers;
    std::vector<Echo> echoes;
};

ConsoleRun runConsole(bool skipping) {
    EmulatedBoard run("uart_echo");
    run.emu.setIdleSkipping(skipping);
    ConsoleRun out{};
    Board& board = *run.board;
    const Subscription recording = board.uart0.transmitted.subscribe([&](Time at, std::uint8_t byte) {
        out.echoes.push_back({at, byte});
    });
    const std::string typed = "hi!";
    for (std::size_t i = 0; i < typed.size(); ++i)
        board.clock.schedule(milliseconds(5 + 3 * i), [&board, c = typed[i]] { board.uart0.receive(c); });
    run.emu.runUntil(milliseconds(20));
    EXPECT_FALSE(run.emu.inFaultHandler());
    out.instructions = run.emu.instructions();
    out.skipped = run.emu.skippedInstructions();
    out.registers = run.emu.coreRegisters();
    return out;
}

TEST(IdleSkipping, SameStateAndOutputAsRunningEveryInstruction) {
    const ConsoleRun executed = runConsole(false);
    const ConsoleRun skipped = runConsole(true);
    EXPECT_EQ(executed.skipped, 0u);
    EXPECT_GT(skipped.skipped, skipped.instructions / 2) << "most of an idle console's time is skipped";
    EXPECT_EQ(skipped.instructions, executed.instructions);
    EXPECT_EQ(skipped.registers, executed.registers);
    std::string sent;
    for (const Echo& e : executed.echoes) sent += static_cast<char>(e.byte);
    EXPECT_EQ(sent, "uart echo ready\r\nhi!");
    EXPECT_EQ(skipped.echoes, executed.echoes);
}

TEST(IdleSkipping, LoopsThatChangeRegistersAreExecuted) {
    // sample's waits count in registers and poll Port F from its image: nothing to skip.
    EmulatedBoard run("sample");
    run.emu.runUntil(milliseconds(200));
    EXPECT_EQ(run.emu.skippedInstructions(), 0u);
}

// A loop polling SW1 from Port F's page image and UARTFR through its model. SW1 goes down at a
// clock event that may fall anywhere in a pass, also between the two reads, where the pass still
// sees it up: the loop must see it on the next pass whether skipping or not. The FP build also
// adds to S0 on every pass, which leaves nothing to skip.
struct PressSeen {
    std::vector<RgbLed::Change> led;
    std::uint32_t pressedCount;
    std::uint32_t fpPasses;
    std::uint64_t instructions;
    std::uint64_t skipped;
};

PressSeen pressSw1At(const std::string& image, Time at, bool skipping) {
    EmulatedBoard run(image);
    run.emu.setIdleSkipping(skipping);
    Board& board = *run.board;
    board.clock.schedule(at, [&board] { board.device<PushSwitch>("SW1").press(); });
    run.emu.runUntil(milliseconds(3));
    EXPECT_FALSE(run.emu.inFaultHandler());
    return {board.device<RgbLed>("RGB LED").history(), run.word("pressedCount"), run.word("fpPasses"),
            run.emu.instructions(), run.emu.skippedInstructions()};
}

struct PollCase {
    const char* image;
    bool idle;  // the loop is idle until the press
};

void PrintTo(const PollCase& c, std::ostream* os) { *os << c.image << (c.idle ? " (idle until the press)" : ""); }

class TwoSourcePoll : public ::testing::TestWithParam<PollCase> {};

TEST_P(TwoSourcePoll, PressBetweenTheTwoReadsOfAPassIsSeenOnTheNext) {
    // One pass is 44 instructions (45 with the FP add), about 75 cycles: press times over two
    // passes, 5 cycles apart.
    constexpr Cycles kPassesCovered = 150;
    constexpr Cycles kStep = 5;
    for (Cycles offset = 0; offset < kPassesCovered; offset += kStep) {
        SCOPED_TRACE("press at 1 ms + " + std::to_string(offset) + " cycles");
        const Time at = milliseconds(1) + kResetCycle * offset;
        const PressSeen executed = pressSw1At(GetParam().image, at, false);
        const PressSeen skipped = pressSw1At(GetParam().image, at, true);
        ASSERT_EQ(executed.led.size(), 2u);
        EXPECT_EQ(executed.led[1].colour, 1) << "green once SW1 is seen down";
        EXPECT_EQ(skipped.skipped > 0, GetParam().idle);
        EXPECT_EQ(skipped.instructions, executed.instructions);
        EXPECT_EQ(skipped.pressedCount, executed.pressedCount);
        EXPECT_EQ(skipped.fpPasses, executed.fpPasses);
        ASSERT_EQ(skipped.led.size(), executed.led.size());
        EXPECT_EQ(skipped.led[1].at, executed.led[1].at);
    }
}

INSTANTIATE_TEST_SUITE_P(Loops, TwoSourcePoll,
                         ::testing::Values(PollCase{"idle_two_sources", true}, PollCase{"idle_two_sources_fp", false}),
                         [](const auto& info) { return std::string(info.param.image); });

// The loops of idle_loops, numbered as its LoopKind numbers them, each making several model
// accesses per pass.
enum LoopKind : std::uint32_t {
    kSeveralAccesses = 1,
    kTwoPlaces,
    kSixSites,
    kSilentStores,
    kChangingStore,
    kTogglingPin,
    kClockRead,
    kCountFlag,
};

struct LoopRun {
    std::uint64_t instructions;
    std::uint64_t skipped;
    Emulator::CoreRegisters registers;
    std::uint32_t passes;
    std::uint32_t mirror;
    std::vector<RgbLed::Change> led;
};

constexpr Time kLoopRun = milliseconds(3);

// Starts main with `loopKind` set, so that it enters that loop.
void enterLoop(EmulatedBoard& run, std::uint32_t kind) {
    run.runToMain();
    std::array<std::uint8_t, sizeof kind> bytes{};
    std::memcpy(bytes.data(), &kind, sizeof kind);
    ASSERT_EQ(run.emu.debugWrite(run.address("loopKind"), bytes), bytes.size());
}

LoopRun runLoop(std::uint32_t kind, bool skipping) {
    EmulatedBoard run("idle_loops");
    run.emu.setIdleSkipping(skipping);
    enterLoop(run, kind);
    run.emu.runUntil(kLoopRun);
    EXPECT_FALSE(run.emu.inFaultHandler());
    return {run.emu.instructions(),  run.emu.skippedInstructions(),
            run.emu.coreRegisters(), run.word("passes"),
            run.word("mirror"),      run.board->device<RgbLed>("RGB LED").history()};
}

struct LoopCase {
    const char* name;
    std::uint32_t kind;
    bool idle;                  // most of the run is counted, not executed
    std::size_t minLedChanges;  // the LED history the loop makes, at the least
    bool counts;                // the loop counts in `passes`
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class SeveralAccessLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(SeveralAccessLoop, SkippingOnlyIdleLoopsAndChangingNothingElse) {
    const LoopCase& c = GetParam();
    const LoopRun executed = runLoop(c.kind, false);
    const LoopRun skipped = runLoop(c.kind, true);
    EXPECT_EQ(executed.skipped, 0u);
    if (c.idle)
        EXPECT_GT(skipped.skipped, skipped.instructions / 2);
    else
        EXPECT_EQ(skipped.skipped, 0u);
    EXPECT_EQ(skipped.instructions, executed.instructions);
    EXPECT_EQ(skipped.registers, executed.registers);
    EXPECT_EQ(skipped.passes, executed.passes);
    EXPECT_EQ(skipped.mirror, executed.mirror);
    EXPECT_EQ(skipped.led, executed.led);
    EXPECT_GE(executed.led.size(), c.minLedChanges);
    EXPECT_EQ(executed.passes > 0, c.counts);
}

// One pass of the toggling loop is some 20 instructions: thousands of LED changes in a run.
constexpr std::size_t kTogglesAtLeast = 1000;

INSTANTIATE_TEST_SUITE_P(Loops, SeveralAccessLoop,
                         ::testing::Values(LoopCase{"SeveralAccesses", kSeveralAccesses, true, 0, false},
                                           LoopCase{"TwoPlaces", kTwoPlaces, true, 0, false},
                                           LoopCase{"SixSites", kSixSites, true, 0, false},
                                           LoopCase{"SilentStores", kSilentStores, true, 0, false},
                                           LoopCase{"ChangingStore", kChangingStore, false, 0, true},
                                           LoopCase{"TogglingPin", kTogglingPin, false, kTogglesAtLeast, false},
                                           LoopCase{"ClockRead", kClockRead, false, 0, false},
                                           LoopCase{"CountFlag", kCountFlag, true, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IdleSkipping, SilentStoreIntoAWriteWatchpointHaltsTheLoop) {
    // A store of the same value is still a write: the watchpoint halts the first pass.
    EmulatedBoard run("idle_loops");
    enterLoop(run, kSilentStores);
    run.emu.setWatchpoint(run.address("mirror"), 4, Emulator::Access::Write, true);
    EXPECT_EQ(run.emu.runUntil(kLoopRun), Emulator::StopReason::Debug);
    EXPECT_EQ(run.emu.skippedInstructions(), 0u);
    const std::uint64_t first = run.emu.instructions();
    run.emu.resumeFromDebug(false);
    EXPECT_EQ(run.emu.runUntil(kLoopRun), Emulator::StopReason::Debug);
    EXPECT_EQ(run.emu.skippedInstructions(), 0u);
    EXPECT_LT(run.emu.instructions() - first, 100u) << "halted again on the next pass";
}

}  // namespace
}  // namespace sim::test
