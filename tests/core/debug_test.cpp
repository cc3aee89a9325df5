// The core as a debugger drives it: breakpoints, steps, watchpoints, the fault catch, and
// memory and registers reached between instructions; halting and resuming never change the run.
#include <gtest/gtest.h>

#include "board/regs/gpio.h"
#include "board/regs/scb.h"
#include "sim/core/watch_ranges.h"
#include "sim/devices/push_switch/push_switch.h"
#include "tests/core/emulated_board.h"

namespace sim::test {
namespace {

using Stop = Emulator::DebugStop::Kind;
using Reason = Emulator::StopReason;

// A GPIO data register is reached through many addresses, with the pin mask held in address bits
// 9:2. This is the alias for all eight pins. Watchpoints match by address, so an access through
// another mask's alias would not count as one here.
constexpr std::uint32_t kPortFData = GPIO_PORTF_BASE + GPIODATA_MASKED(0xFF);

// Runs to `when`, resuming after every debug halt; counts the halts of each kind.
std::map<Stop, int> runThroughHalts(EmulatedBoard& run, Time when) {
    // A kind that never halted has no entry, so a caller using `at` fails on it instead of reading
    // 0.
    std::map<Stop, int> halts;
    while (run.emu.runUntil(when) == Reason::Debug) {
        ++halts[run.emu.debugStop()->kind];
        // Without the resume the next runUntil would return Debug again at once, with the core
        // unmoved, and the loop would not end.
        run.emu.resumeFromDebug(false);
    }
    return halts;
}

// sample with SW1 pressed and released, then SW2: a colour and a faster blink.
void pressSwitches(EmulatedBoard& run, const std::function<void(Time)>& runTo) {
    // The times are absolute and rising. `runTo` has to resume through any halts until its time is
    // reached, or the next press lands at a different simulated time than in a plain run.
    runTo(milliseconds(100));
    run.board->device<PushSwitch>("SW1").press();
    runTo(milliseconds(250));
    run.board->device<PushSwitch>("SW1").release();
    runTo(milliseconds(600));
    run.board->device<PushSwitch>("SW2").press();
    runTo(milliseconds(750));
    run.board->device<PushSwitch>("SW2").release();
    runTo(milliseconds(1500));
}

// The plain board, stopped at main by address, is the reference. Equal PC, instruction count and
// time show that the halt costs nothing and comes before main's first instruction has run.
TEST(Debug, BreakpointHaltsBeforeItsInstructionAndResumesPastIt) {
    EmulatedBoard plain("sample"), debugged("sample");
    plain.runToMain();
    debugged.emu.setBreakpoint(debugged.address("main"), true);
    ASSERT_EQ(debugged.emu.runUntil(milliseconds(10)), Reason::Debug);
    EXPECT_EQ(debugged.emu.debugStop()->kind, Stop::Breakpoint);
    EXPECT_EQ(debugged.emu.debugStop()->address, debugged.address("main"));
    EXPECT_EQ(debugged.emu.pc(), plain.emu.pc());
    EXPECT_EQ(debugged.emu.instructions(), plain.emu.instructions());
    EXPECT_EQ(debugged.emu.now(), plain.emu.now());
    // Halted, the core stays where it is.
    EXPECT_EQ(debugged.emu.runUntil(milliseconds(10)), Reason::Debug);
    EXPECT_EQ(debugged.emu.instructions(), plain.emu.instructions());
    // The PC still stands on the breakpoint, so resuming has to run that one instruction without
    // halting on it again.
    debugged.emu.resumeFromDebug(false);
    EXPECT_EQ(debugged.emu.runUntil(milliseconds(10)), Reason::Target);  // main is not entered again
    EXPECT_FALSE(debugged.emu.debugStop());
}

TEST(Debug, BreakpointInALoopHaltsEveryPass) {
    EmulatedBoard run("systick_msp");
    run.emu.setBreakpoint(run.address("SysTick_Handler"), true);
    auto halts = runThroughHalts(run, milliseconds(3));
    // The run may end inside a handler before it counted its tick: it finishes, in short runs.
    constexpr Time kShortRun = kResetCycle * 50;
    // A halt is counted at the handler's entry, the tick somewhat later. If the run ended between
    // the two, halts would be one ahead of ticks. Running on until no exception is active evens
    // them out, and halts in these extra runs join the same totals.
    while (run.emu.activeException() != 0) {
        for (const auto& [kind, count] : runThroughHalts(run, run.emu.now() + kShortRun)) halts[kind] += count;
    }
    EXPECT_GT(run.word("ticks"), 2u);
    EXPECT_EQ(halts.at(Stop::Breakpoint), static_cast<int>(run.word("ticks")));
    // With the breakpoint gone the handler still has to run: the target is reached without a halt
    // while ticks goes on rising.
    run.emu.setBreakpoint(run.address("SysTick_Handler"), false);
    const std::uint32_t ticks = run.word("ticks");
    EXPECT_EQ(run.emu.runUntil(milliseconds(6)), Reason::Target);
    EXPECT_GT(run.word("ticks"), ticks);
}

TEST(Debug, StepRunsExactlyOneInstruction) {
    EmulatedBoard run("sample");
    run.runToMain();
    for (int n = 1; n <= 50; ++n) {
        const std::uint64_t before = run.emu.instructions();
        // True asks for a single step. The 10 ms below is an absolute limit that the step should
        // never reach, so a Target result would mean the step failed to halt.
        run.emu.resumeFromDebug(true);
        ASSERT_EQ(run.emu.runUntil(milliseconds(10)), Reason::Debug);
        EXPECT_EQ(run.emu.debugStop()->kind, Stop::Step);
        EXPECT_EQ(run.emu.instructions(), before + 1) << "step " << n;
    }
}

// The step has to execute the instruction under the breakpoint and be reported as a Step. The push
// is a 16-bit instruction, hence main + 2.
TEST(Debug, StepFromABreakpointLeavesIt) {
    EmulatedBoard run("sample");
    run.emu.setBreakpoint(run.address("main"), true);
    ASSERT_EQ(run.emu.runUntil(milliseconds(10)), Reason::Debug);
    run.emu.resumeFromDebug(true);
    ASSERT_EQ(run.emu.runUntil(milliseconds(10)), Reason::Debug);
    EXPECT_EQ(run.emu.debugStop()->kind, Stop::Step);
    EXPECT_EQ(run.emu.pc(), run.address("main") + 2);  // push {r3, lr}
}

TEST(Debug, WatchpointsHaltAfterTheAccess) {
    const struct {
        const char* what;
        // A function, because a symbol's address is known only once the case's own board has
        // loaded the image.
        std::function<std::uint32_t(EmulatedBoard&)> address;
        std::uint32_t length;
        Emulator::Access access;
    } cases[] = {
        {"a write of delay", [](EmulatedBoard& b) { return b.address("delay"); }, 4, Emulator::Access::Write},
        {"a read of i", [](EmulatedBoard& b) { return b.address("i"); }, 4, Emulator::Access::Read},
        {"an access of i's top byte", [](EmulatedBoard& b) { return b.address("i") + 3; }, 1, Emulator::Access::Either},
        {"a read of Port F's data", [](EmulatedBoard&) { return kPortFData; }, 4, Emulator::Access::Read},
        {"a write of Port F's direction", [](EmulatedBoard&) { return GPIO_PORTF_BASE + GPIODIR; }, 4,
         Emulator::Access::Write},
    };
    for (const auto& c : cases) {
        EmulatedBoard run("sample");
        const std::uint32_t address = c.address(run);
        run.emu.setWatchpoint(address, c.length, c.access, true);
        bool halted = false;
        pressSwitches(run, [&](Time when) {
            // After the first halt the core is not resumed, so the remaining calls return at once
            // and the stop examined below is still the first one.
            if (halted) return (void)run.emu.runUntil(when);
            if (run.emu.runUntil(when) == Reason::Debug) halted = true;
        });
        ASSERT_TRUE(halted) << c.what;
        const Emulator::DebugStop stop = *run.emu.debugStop();
        EXPECT_EQ(stop.kind, Stop::Watchpoint) << c.what;
        // The stop carries the access the watchpoint was set with: the byte case expects Either,
        // not the read or write that hit it.
        EXPECT_EQ(stop.access, c.access) << c.what;
        EXPECT_GE(stop.address, address) << c.what;
        // The reported address lies inside the watched range even when the access starts below it.
        // For the one-byte case only i + 3 passes, although a word access to i begins at i.
        EXPECT_LT(stop.address, address + c.length) << c.what;
    }
}

// The word is read during the halt, so it shows whether the store has finished. A halt before the
// store would record the old contents first and then 1000. A store that halted again after the
// resume would appear twice.
TEST(Debug, WriteWatchpointSeesTheNewValue) {
    EmulatedBoard run("sample");
    run.emu.setWatchpoint(run.address("delay"), 4, Emulator::Access::Write, true);
    std::vector<std::uint32_t> seen;
    pressSwitches(run, [&](Time when) {
        while (run.emu.runUntil(when) == Reason::Debug) {
            seen.push_back(run.word("delay"));
            run.emu.resumeFromDebug(false);
        }
    });
    // The start-up code's copy of the initial data, then SW2's release halving it.
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1000, 500}));
}

// Watchpoints come and go while code already translated runs: the first set after the code that
// stores `delay` ran, among a thousand others and after some went, still halts there.
TEST(Debug, WatchpointsSetAndRemovedAtAnyTimeKeepHalting) {
    EmulatedBoard run("sample");
    // The last word of SRAM. The watchpoints fill 1001 words downwards from here, and the test
    // relies on sample not touching those that stay set, since each halt below must be at `delay`.
    const std::uint32_t unused = Emulator::kSramBase + Emulator::kSramSize - 4;
    // By 100 ms the start-up code has already stored 1000 in `delay`, which is why only 500 is
    // expected at the end.
    ASSERT_EQ(run.emu.runUntil(milliseconds(100)), Reason::Target);
    run.emu.setWatchpoint(unused, 4, Emulator::Access::Write, true);
    for (std::uint32_t n = 0; n < 1000; ++n)
        run.emu.setWatchpoint(unused - 4 * (n + 1), 4, Emulator::Access::Either, true);
    // Takes away every second one: n = 0 removes unused - 4, n = 2 removes unused - 12. 500 of the
    // thousand stay, mixed with gaps, besides the one at `unused`.
    for (std::uint32_t n = 0; n < 1000; n += 2)
        run.emu.setWatchpoint(unused - 4 * (n + 1), 4, Emulator::Access::Either, false);
    run.emu.setWatchpoint(run.address("delay"), 4, Emulator::Access::Write, true);
    std::vector<std::uint32_t> seen;
    pressSwitches(run, [&](Time when) {
        while (run.emu.runUntil(when) == Reason::Debug) {
            EXPECT_EQ(run.emu.debugStop()->address, run.address("delay"));
            seen.push_back(run.word("delay"));
            run.emu.resumeFromDebug(false);
        }
    });
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{500}));  // SW2's release halving it
}

// The loop that polls the switches has run, translated, before the first watchpoint comes.
TEST(Debug, AFirstWatchpointHaltsCodeThatRanBefore) {
    // Both kinds must catch a load. A check made only when code is translated would miss it, as
    // the polling loop was translated with nothing watched.
    for (const Emulator::Access access : {Emulator::Access::Read, Emulator::Access::Either}) {
        EmulatedBoard run("sample");
        ASSERT_EQ(run.emu.runUntil(milliseconds(100)), Reason::Target);
        run.emu.setWatchpoint(kPortFData, 4, access, true);
        ASSERT_EQ(run.emu.runUntil(milliseconds(110)), Reason::Debug);
        EXPECT_EQ(run.emu.debugStop()->kind, Stop::Watchpoint);
        EXPECT_EQ(run.emu.debugStop()->address, kPortFData);
    }
}

TEST(Debug, WatchRangesFindTheRangeAnAccessTouches) {
    using Access = Emulator::Access;
    WatchRanges ranges;
    // Ranges are half-open: this one covers 0x100 to 0x1FF, so a byte at 0x1FF hits and a word at
    // 0x200 does not.
    ASSERT_TRUE(ranges.insert({0x100, 0x100, Access::Write}));  // a long one under the others
    ASSERT_TRUE(ranges.insert({0x120, 4, Access::Read}));
    ASSERT_TRUE(ranges.insert({0x300, 1, Access::Either}));
    // Start plus length would wrap to 0xFC in 32 bits. Cut off at the top, the range covers four
    // bytes, and the write at 0x000 below must find nothing.
    ASSERT_TRUE(ranges.insert({0xFFFFFFFC, 0x100, Access::Write}));  // held to the top of the space
    // The same address, length and access a second time is refused.
    EXPECT_FALSE(ranges.insert({0x120, 4, Access::Read}));
    const struct {
        std::uint32_t address;
        unsigned size;
        Access access;
        std::optional<std::uint32_t> found;  // the start of the range found
    } cases[] = {
        {0x0FC, 4, Access::Write, std::nullopt},
        {0x0FD, 4, Access::Write, 0x100},
        {0x1FF, 1, Access::Write, 0x100},
        {0x200, 4, Access::Write, std::nullopt},
        {0x123, 1, Access::Read, 0x120},
        {0x124, 4, Access::Read, std::nullopt},
        {0x11C, 8, Access::Read, 0x120},
        {0x300, 1, Access::Read, 0x300},
        {0x300, 1, Access::Write, 0x300},
        {0x2F8, 8, Access::Write, std::nullopt},
        {0xFFFFFFFE, 2, Access::Write, 0xFFFFFFFC},
        {0x000, 4, Access::Write, std::nullopt},
    };
    // An access hits if any of its bytes is in the range and the kinds agree. Four bytes at 0x0FD
    // end at 0x100 and hit, while at 0x0FC they end at 0x0FF and miss. The eight-byte read at
    // 0x11C also overlaps the long range, but that one watches writes, so 0x120 is found.
    for (const auto& c : cases) {
        const WatchRanges::Range* r = ranges.find(c.address, c.size, c.access);
        EXPECT_EQ(r ? std::optional(r->address) : std::nullopt, c.found) << std::hex << c.address;
    }
    EXPECT_TRUE(ranges.erase({0x100, 0x100, Access::Write}));
    EXPECT_FALSE(ranges.erase({0x100, 0x100, Access::Write}));
    EXPECT_EQ(ranges.find(0x1FF, 1, Access::Write), nullptr);
    EXPECT_TRUE(ranges.watches(Access::Read));
    EXPECT_TRUE(ranges.erase({0x120, 4, Access::Read}));
    EXPECT_TRUE(ranges.watches(Access::Read));  // the one for either access
    EXPECT_TRUE(ranges.erase({0x300, 1, Access::Either}));
    // What remains is the write range at the top of the space, which does not count for reads.
    EXPECT_FALSE(ranges.watches(Access::Read));
}

TEST(Debug, FaultCatchHaltsOnTheFaultingInstructionBeforeTheHandler) {
    EmulatedBoard plain("bus_fault_named"), caught("bus_fault_named");
    caught.emu.setFaultCatch(true);
    ASSERT_EQ(caught.emu.runUntil(milliseconds(1)), Reason::Debug);
    EXPECT_EQ(caught.emu.debugStop()->kind, Stop::Fault);
    EXPECT_EQ(caught.emu.activeException(), 0u) << "the handler has not been entered";
    // The status registers already describe the fault, but it joins the list only once the core
    // goes on to take it.
    EXPECT_TRUE(caught.emu.faults().empty());
    const Emulator::FaultStatus status = caught.emu.faultStatus();
    EXPECT_TRUE(status.cfsr & CFSR_PRECISERR);
    EXPECT_TRUE(status.bfarValid());
    EXPECT_EQ(status.bfar, 0x30000000u);
    const std::uint32_t faultingPc = caught.emu.pc();
    EXPECT_EQ(caught.emu.debugStop()->address, faultingPc);
    EXPECT_EQ(caught.emu.image().symbolAt(faultingPc), "ResetISR");

    // Resuming delivers the fault that was held back, without catching it a second time. The run
    // must then match the uncaught one in instructions and registers.
    caught.emu.resumeFromDebug(false);
    EXPECT_EQ(caught.emu.runUntil(milliseconds(1)), Reason::Target);
    plain.emu.runUntil(milliseconds(1));
    EXPECT_TRUE(caught.emu.inFaultHandler());
    ASSERT_EQ(caught.emu.faults().size(), 1u);
    EXPECT_EQ(caught.emu.faults()[0].pc, faultingPc);
    EXPECT_EQ(caught.emu.faults()[0].pc, plain.emu.faults().at(0).pc);
    EXPECT_EQ(caught.emu.instructions(), plain.emu.instructions());
    EXPECT_EQ(caught.emu.coreRegisters(), plain.emu.coreRegisters());
}

// Here the step is the exception entry itself. Neither the faulting instruction nor the handler's
// first one is counted, so the instruction count stays the same.
TEST(Debug, StepFromACaughtFaultHaltsAtTheHandlersFirstInstruction) {
    EmulatedBoard run("bus_fault_named");
    run.emu.setFaultCatch(true);
    ASSERT_EQ(run.emu.runUntil(milliseconds(1)), Reason::Debug);
    const std::uint64_t instructions = run.emu.instructions();
    run.emu.resumeFromDebug(true);
    ASSERT_EQ(run.emu.runUntil(milliseconds(1)), Reason::Debug);
    EXPECT_EQ(run.emu.debugStop()->kind, Stop::Step);
    EXPECT_EQ(run.emu.pc(), run.address("HardFault_Handler"));
    EXPECT_EQ(run.emu.activeException(), unsigned{EXC_HARDFAULT});
    EXPECT_EQ(run.emu.instructions(), instructions);
}

TEST(Debug, InterruptHaltsARunAndChangesNothing) {
    EmulatedBoard plain("systick_msp"), debugged("systick_msp");
    plain.emu.runUntil(milliseconds(2));
    // The request is made before the core has run at all. It is kept until the next runUntil,
    // which halts with zero instructions executed.
    debugged.emu.requestDebugStop();
    ASSERT_EQ(debugged.emu.runUntil(milliseconds(2)), Reason::Debug);
    EXPECT_EQ(debugged.emu.debugStop()->kind, Stop::Interrupted);
    EXPECT_EQ(debugged.emu.instructions(), 0u);
    debugged.emu.resumeFromDebug(false);
    EXPECT_EQ(debugged.emu.runUntil(milliseconds(2)), Reason::Target);
    EXPECT_EQ(debugged.emu.instructions(), plain.emu.instructions());
    EXPECT_EQ(debugged.emu.coreRegisters(), plain.emu.coreRegisters());
}

// Breakpoints, watchpoints and steps along the way: the same instructions, registers and LED.
TEST(Debug, ADebuggedRunEndsWhereAPlainRunEnds) {
    EmulatedBoard plain("sample"), debugged("sample");
    pressSwitches(plain, [&](Time when) { plain.emu.runUntil(when); });

    // Symbols are looked up by their linker names, so a C++ function needs its mangled one.
    debugged.emu.setBreakpoint(debugged.address("_Z7delayMsi"), true);
    debugged.emu.setWatchpoint(debugged.address("i"), 4, Emulator::Access::Write, true);
    int steps = 0;
    std::map<Stop, int> halts;
    pressSwitches(debugged, [&](Time when) {
        while (debugged.emu.runUntil(when) == Reason::Debug) {
            ++halts[debugged.emu.debugStop()->kind];
            // `steps` counts resumes over the whole run and is not reset: the first 200 resumes
            // step, the later ones run freely to the next breakpoint or watchpoint.
            debugged.emu.resumeFromDebug(steps < 200);  // step a while after each halt
            ++steps;
        }
    });
    EXPECT_GE(halts[Stop::Breakpoint], 2);
    EXPECT_GE(halts[Stop::Watchpoint], 1);
    EXPECT_GE(halts[Stop::Step], 100);
    EXPECT_EQ(debugged.emu.now(), plain.emu.now());
    EXPECT_EQ(debugged.emu.instructions(), plain.emu.instructions());
    EXPECT_EQ(debugged.emu.coreRegisters(), plain.emu.coreRegisters());
    const auto& a = plain.board->device<RgbLed>("RGB LED").history();
    const auto& b = debugged.board->device<RgbLed>("RGB LED").history();
    // The sizes must agree before the loop indexes both histories by the same n.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t n = 0; n < a.size(); ++n) {
        EXPECT_EQ(a[n].at, b[n].at);
        EXPECT_EQ(a[n].colour, b[n].colour);
    }
}

TEST(Debug, RegistersWrittenBetweenInstructions) {
    EmulatedBoard run("sample");
    run.runToMain();
    run.emu.setReg(Emulator::Reg::R7, 0x12345678);
    EXPECT_EQ(run.emu.reg(Emulator::Reg::R7), 0x12345678u);
    run.emu.setFpDouble(3, 0x400921FB54442D18ull);
    EXPECT_EQ(run.emu.fpDouble(3), 0x400921FB54442D18ull);
    run.emu.setFpscr(0x03000000);
    EXPECT_EQ(run.emu.fpscr(), 0x03000000u);
    // A PC written without the Thumb bit still runs Thumb code.
    run.emu.setReg(Emulator::Reg::PC, run.address("main"));
    EXPECT_EQ(run.emu.pc(), run.address("main"));
    // A Cortex-M core runs only Thumb code and faults if its Thumb state is lost, so a thousand
    // cycles without a fault show that the state survived the even address.
    run.emu.runUntil(run.emu.now() + kResetCycle * 1000);
    EXPECT_FALSE(run.emu.inFaultHandler());
}

TEST(Debug, MemoryReadAndWrittenWithoutRunning) {
    EmulatedBoard run("sample");
    run.runToMain();
    // debugRead returns how many bytes it could read from the start, stopping at the first
    // unreachable one: eight bytes at 0x0003FFFC give 4, as flash ends at 0x0003FFFF. The last
    // case must not wrap round to flash at 0.
    const struct {
        std::uint32_t address;
        std::size_t length;
        std::size_t readable;
    } reads[] = {
        {0x00000000, 8, 8},                 // the vector table in flash
        {0x0003FFFC, 8, 4},                 // flash ends
        {0x20007FFE, 4, 2},                 // SRAM ends
        {0x01000000, 4, 4},                 // the ROM region reads 0
        {0x30000000, 4, 0},                 // nothing there
        {GPIO_PORTF_BASE + GPIODIR, 4, 0},  // Port F before its clock is on
        {0xE000ED00, 4, 4},                 // CPUID
        {0xFFFFFFFE, 4, 0},
    };
    for (const auto& r : reads) {
        std::vector<std::uint8_t> bytes(r.length);
        EXPECT_EQ(run.emu.debugRead(r.address, bytes), r.readable) << std::hex << r.address;
    }
    const std::uint8_t data[] = {1, 2, 3, 4};
    EXPECT_EQ(run.emu.debugWrite(run.address("delay"), data), 4u);
    // The core is little-endian, so the first byte written is the lowest of the word.
    EXPECT_EQ(run.word("delay"), 0x04030201u);
    EXPECT_EQ(run.emu.debugWrite(0x30000000, data), 0u);
}

}  // namespace
}  // namespace sim::test
