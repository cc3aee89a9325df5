// The thread switcher on the real instruction set: the threads demonstration image (three
// threads) and a one-thread image, stopped at the SysTick handler's first, second, next-to-last
// and last instruction of every switch, and at the entry of each thread.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "board/regs/core.h"
#include "process.h"
#include "sim/api/simulation.h"

namespace sim {
namespace {

using Reg = Emulator::Reg;

constexpr Cycles kSlice = 4001;              // STRELOAD 4000 + 1, SysTick on the system clock
constexpr Time kTimeout = milliseconds(50);  // the image's banner goes out before the first switch
constexpr std::uint32_t kTcbSize = 12;
constexpr std::uint32_t kContextWords = 16;  // r4-r11 and the hardware frame
constexpr std::uint32_t kFramePc = 6;        // word of the stacked return address in a basic frame
constexpr std::uint32_t kControlSpsel = 1u << 1;
constexpr std::uint32_t kWatchedWords = 16;  // below the main stack pointer, which the handler must not touch

// What one pass through SysTick_Handler showed.
struct Switch {
    Cycles entry;                          // the processor cycle it began at
    std::uint64_t instructions;            // executed from its first instruction to its last
    std::array<std::uint32_t, 4> primask;  // at the first, second, next-to-last and last instruction
    std::array<std::uint32_t, 8> r4to11;   // at entry: the interrupted thread's
    std::uint32_t interruptedPc;           // stacked by the entry, when it interrupted a thread on PSP
    std::uint32_t nextPc;                  // where the return goes
    std::uint32_t threadIndex;             // at the return
    bool mainStackKept;                    // MSP, r12 and the words below MSP as at entry
    std::uint32_t excReturn;               // lr at the return
};

class Switcher {
public:
    explicit Switcher(const std::string& image) : sim(e2e::firmwareImage(image)) {
        const ElfImage::Symbol* handler = sim.emulator().image().findSymbol("SysTick_Handler");
        if (!handler) throw std::runtime_error("no SysTick_Handler");
        first = handler->value;
        last = first + handler->size - 2;  // bx lr, after cpsie i: both 16-bit
    }

    Emulator& emu() { return sim.emulator(); }
    std::uint32_t address(const std::string& symbol) {
        const auto a = emu().image().symbol(symbol);
        if (!a) throw std::runtime_error("no symbol " + symbol);
        return *a & ~1u;
    }
    std::uint32_t word(const std::string& symbol) { return emu().readWord(address(symbol)); }
    std::uint32_t savedStack(std::uint32_t thread) { return emu().readWord(address("Threads") + thread * kTcbSize); }
    std::array<std::uint32_t, 8> r4to11() {
        std::array<std::uint32_t, 8> r{};
        for (unsigned n = 0; n < 8; ++n) r[n] = emu().reg(static_cast<Reg>(static_cast<unsigned>(Reg::R4) + n));
        return r;
    }
    std::vector<std::uint32_t> belowMainStack() {
        std::vector<std::uint32_t> words;
        const std::uint32_t msp = emu().reg(Reg::MSP);
        for (std::uint32_t n = 1; n <= kWatchedWords; ++n) words.push_back(emu().readWord(msp - 4 * n));
        return words;
    }

    // Runs to the next switch and through it, up to its last instruction.
    Switch next() {
        Switch s{};
        runTo(first);
        s.entry = emu().cycles();
        const std::uint64_t startInstructions = emu().instructions();
        s.primask[0] = emu().reg(Reg::PRIMASK);
        s.r4to11 = r4to11();
        const std::uint32_t psp = emu().reg(Reg::PSP);
        s.interruptedPc = emu().readWord(psp + 4 * kFramePc);
        const std::uint32_t msp = emu().reg(Reg::MSP);
        const std::uint32_t r12 = emu().reg(Reg::R12);
        const std::vector<std::uint32_t> below = belowMainStack();

        runTo(first + 2);
        s.primask[1] = emu().reg(Reg::PRIMASK);
        runTo(last - 2);
        s.primask[2] = emu().reg(Reg::PRIMASK);
        runTo(last);
        s.primask[3] = emu().reg(Reg::PRIMASK);
        s.instructions = emu().instructions() - startInstructions + 1;
        s.nextPc = emu().readWord(emu().reg(Reg::PSP) + 4 * kFramePc);
        s.threadIndex = word("ThreadIndex");
        s.mainStackKept = emu().reg(Reg::MSP) == msp && emu().reg(Reg::R12) == r12 && belowMainStack() == below;
        s.excReturn = emu().reg(Reg::LR);
        return s;
    }

    void runTo(std::uint32_t pc) {
        if (!emu().runToAddress(pc, kTimeout))
            throw std::runtime_error("did not reach " + emu().image().symbolAt(pc) + ", at " + emu().currentFunction());
    }

    Simulation sim;
    std::uint32_t first;
    std::uint32_t last;
};

// The registers a thread other than thread 0 starts with: r0-r3, r12 and lr from the frame,
// r4-r11 loaded by the handler, all the markers createThread wrote.
void expectMarkers(Emulator& emu, bool withR4to11) {
    const std::pair<Reg, std::uint32_t> frame[] = {{Reg::R0, 6}, {Reg::R1, 5},  {Reg::R2, 4},
                                                   {Reg::R3, 3}, {Reg::R12, 2}, {Reg::LR, 1}};
    for (const auto& [r, marker] : frame) EXPECT_EQ(emu.reg(r), marker) << "register " << static_cast<int>(r);
    if (!withR4to11) return;
    for (unsigned n = 0; n < 8; ++n)
        EXPECT_EQ(emu.reg(static_cast<Reg>(static_cast<unsigned>(Reg::R4) + n)), 14 - n) << "r" << 4 + n;
}

TEST(ThreadSwitcher, ThreeThreadsStartInTurnThenResumeWhereTheyWereInterrupted) {
    Switcher run("threads");
    const char* const entries[] = {"blueThread", "greenThread", "redThread"};
    std::vector<Switch> switches;
    for (unsigned k = 0; k < 3; ++k) {
        switches.push_back(run.next());
        EXPECT_EQ(switches[k].nextPc, run.address(entries[k])) << "switch " << k + 1;
    }
    EXPECT_EQ(run.word("ThreadCount"), 3u);
    for (unsigned k = 3; k < 30; ++k) {
        switches.push_back(run.next());
        // Each thread resumes where the switch before the previous one took it away.
        EXPECT_EQ(switches[k].nextPc, switches[k - 2].interruptedPc) << "switch " << k + 1;
    }
    for (unsigned k = 0; k < switches.size(); ++k)
        EXPECT_EQ(switches[k].threadIndex, (k + 1) % 3) << "switch " << k + 1;
}

TEST(ThreadSwitcher, ThreadsOtherThanTheFirstEnterWithTheMarkers) {
    Switcher run("threads");
    for (const char* thread : {"blueThread", "greenThread"}) {
        SCOPED_TRACE(thread);
        const std::uint32_t index = thread == std::string("blueThread") ? 1 : 2;
        run.next();
        const std::uint32_t initialStack = run.savedStack(index);  // not yet saved over
        run.runTo(run.address(thread));
        expectMarkers(run.emu(), true);
        EXPECT_EQ(run.emu().reg(Reg::SP), initialStack + 4 * kContextWords) << "the whole context unstacked";
        EXPECT_EQ(run.emu().reg(Reg::CONTROL) & kControlSpsel, kControlSpsel) << "on the process stack";
        EXPECT_EQ(run.emu().activeException(), 0u) << "in Thread mode";
    }
}

// Thread 0 runs after every other thread had one slice, with r4-r11 as the processor held them at
// the first interrupt (in startSwitcher's loop) and the frame's markers.
TEST(ThreadSwitcher, ThreadZeroStartsLastWithTheRegistersOfTheFirstInterrupt) {
    Switcher run("threads");
    const Switch first = run.next();
    run.next();
    run.next();
    run.runTo(run.address("redThread"));
    expectMarkers(run.emu(), false);
    EXPECT_EQ(run.r4to11(), first.r4to11);
}

TEST(ThreadSwitcher, EverySwitchIsMaskedAndLeavesTheMainStackAlone) {
    Switcher run("threads");
    std::vector<Switch> switches;
    for (unsigned k = 0; k < 20; ++k) switches.push_back(run.next());
    for (unsigned k = 0; k < switches.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "switch " << k + 1);
        const Switch& s = switches[k];
        EXPECT_EQ(s.primask, (std::array<std::uint32_t, 4>{0, 1, 1, 0})) << "unmasked only by the last two";
        EXPECT_TRUE(s.mainStackKept);
        EXPECT_EQ(s.excReturn, EXC_RETURN_THREAD_PSP);
        EXPECT_EQ(s.instructions, switches[0].instructions) << "the same work whatever is switched";
    }
}

TEST(ThreadSwitcher, SwitchesComeEverySlice) {
    Switcher run("threads");
    constexpr unsigned kSwitches = 100;
    std::vector<Cycles> entries;
    for (unsigned k = 0; k <= kSwitches; ++k) entries.push_back(run.next().entry);
    // Each entry waits for the instruction in progress, so single slices vary by a cycle or two.
    for (unsigned k = 1; k < entries.size(); ++k)
        EXPECT_NEAR(static_cast<double>(entries[k] - entries[k - 1]), kSlice, 4) << "slice " << k;
    EXPECT_NEAR(static_cast<double>(entries.back() - entries.front()) / kSwitches, kSlice, 0.1);
}

// With one thread, the first interrupt starts it and every later one resumes it where it was, at
// the cost of a switch between three threads.
TEST(ThreadSwitcher, ASingleThreadIsStartedThenResumed) {
    Switcher run("one_thread");
    const Switch first = run.next();
    EXPECT_EQ(first.nextPc, run.address("onlyThread"));
    EXPECT_EQ(first.threadIndex, 0u);
    run.runTo(run.address("onlyThread"));
    expectMarkers(run.emu(), false);
    EXPECT_EQ(run.r4to11(), first.r4to11);

    std::uint32_t passes = run.word("passes");
    for (unsigned k = 2; k <= 10; ++k) {
        const Switch s = run.next();
        SCOPED_TRACE(testing::Message() << "switch " << k);
        EXPECT_EQ(s.nextPc, s.interruptedPc);
        EXPECT_EQ(s.threadIndex, 0u);
        EXPECT_EQ(s.instructions, first.instructions);
        EXPECT_GT(run.word("passes"), passes) << "the thread ran in between";
        passes = run.word("passes");
    }
    Switcher three("threads");
    EXPECT_EQ(three.next().instructions, first.instructions);
}

}  // namespace
}  // namespace sim
