// What the Simulation API tells the front ends: how the firmware crashed, the system clock in the
// state, and actions repeated on simulated time; and what it tells the chip of a debugger's halt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/regs/scb.h"
#include "sim/api/simulation.h"
#include "sim/board/board.h"

namespace sim {
namespace {

std::string imagePath(const std::string& name) { return std::string(FIRMWARE_DIR) + "/" + name + ".elf"; }

// Formats hand-made states, so no firmware runs. The cases cover a clock within the maximum from
// two sources, one above it at 200 MHz, and a stopped clock, which reports 0 Hz and source "none"
// but still names its oscillator.
TEST(SimulationState, TheSystemClockIsReportedWithItsSource) {
    const struct {
        SystemClock clock;
        const char* json;
    } cases[] = {
        {{16'000'000, ClockSource::Piosc, ClockSource::Piosc, 1},
         R"("system_clock":{"hz":16000000,"source":"PIOSC","oscillator":"PIOSC","divisor":1,"above_maximum":false})"},
        {{80'000'000, ClockSource::Pll, ClockSource::Mosc, 5},
         R"("system_clock":{"hz":80000000,"source":"PLL","oscillator":"MOSC","divisor":5,"above_maximum":false})"},
        {{200'000'000, ClockSource::Pll, ClockSource::Mosc, 2},
         R"("system_clock":{"hz":200000000,"source":"PLL","oscillator":"MOSC","divisor":2,"above_maximum":true})"},
        {{0, ClockSource::None, ClockSource::Mosc, 1},
         R"("system_clock":{"hz":0,"source":"none","oscillator":"MOSC","divisor":1,"above_maximum":false})"},
    };
    for (const auto& c : cases) {
        Simulation::State state{};
        state.systemClock = c.clock;
        // Looks for the fragment anywhere in the text, so other parts of the state may change
        // freely, but the order of fields inside system_clock is fixed by this test.
        EXPECT_NE(Simulation::toJson(state).find(c.json), std::string::npos) << c.json;
    }
}

// Runs three crashing images and checks the whole report of each: a lockup, a fault taken in
// SysTick_Handler, and a bus fault with a valid fault address.
TEST(SimulationCrash, TellsTheHandlerTheFaultAndTheLockup) {
    const struct {
        const char* image;
        bool lockedUp;
        // Empty for the lockup case, where the report is expected to name no handler.
        const char* handler;
        const char* function;       // where the core is
        const char* faultFunction;  // holding the stacked PC of the latest fault
        // nullptr where the report must hold no lockup at all.
        const char* lockupFunction;
        std::uint32_t cfsr;
        bool bfarValid;
    } cases[] = {
        {"lockup", true, "", "FaultISR", "main", "FaultISR", CFSR_UNDEFINSTR, false},
        {"handler_fault", false, "HardFault", "FaultISR", "SysTick_Handler", nullptr, CFSR_UNDEFINSTR, false},
        {"bus_fault_named", false, "HardFault", "HardFault_Handler", "ResetISR", nullptr,
         CFSR_PRECISERR | CFSR_BFARVALID, true},
    };
    for (const auto& c : cases) {
        Simulation sim(imagePath(c.image));
        sim.runFor(milliseconds(10));
        ASSERT_TRUE(sim.crashed()) << c.image;
        EXPECT_EQ(sim.lockedUp(), c.lockedUp) << c.image;
        const auto crash = sim.crash();
        // Has to be an ASSERT, as the lines below dereference the result; the same goes for the
        // fault further down.
        ASSERT_TRUE(crash) << c.image;
        EXPECT_EQ(crash->lockedUp, c.lockedUp) << c.image;
        EXPECT_EQ(crash->handler, c.handler) << c.image;
        EXPECT_EQ(crash->function, c.function) << c.image;
        ASSERT_TRUE(crash->fault) << c.image;
        EXPECT_EQ(crash->fault->function, c.faultFunction) << c.image;
        EXPECT_FALSE(crash->fault->cause.empty()) << c.image;
        EXPECT_EQ(crash->lockup.has_value(), c.lockupFunction != nullptr) << c.image;
        if (crash->lockup) EXPECT_EQ(crash->lockup->function, c.lockupFunction) << c.image;
        EXPECT_EQ(crash->faultStatus.cfsr, c.cfsr) << c.image;
        // The core sets this bit when a configurable fault escalates to HardFault, which is
        // expected in every case here.
        EXPECT_EQ(crash->faultStatus.hfsr, HFSR_FORCED) << c.image;
        EXPECT_EQ(crash->faultStatus.bfarValid(), c.bfarValid) << c.image;
    }
}

// Guards against false alarms: after the same 10 ms that the crashing images get, neither image
// may be reported as crashed, and crash() must come back empty.
TEST(SimulationCrash, NoneWhileTheFirmwareRunsOrSitsInTheDefaultHandler) {
    for (const char* image : {"sample", "default_systick"}) {
        Simulation sim(imagePath(image));
        sim.runFor(milliseconds(10));
        EXPECT_FALSE(sim.crashed()) << image;
        EXPECT_FALSE(sim.crash()) << image;
    }
}

TEST(SimulationEvery, RepeatsOnSimulatedTimeUntilItsSubscriptionEnds) {
    Simulation sim(imagePath("sample"));
    std::vector<Time> calls;
    Subscription every = sim.every(milliseconds(2), [&] { calls.push_back(sim.now()); });
    sim.runFor(milliseconds(7));
    // The first call comes one full period after subscribing, not at once; the next after 6 ms
    // would be at 8 ms, beyond the 7 ms run.
    EXPECT_EQ(calls, (std::vector<Time>{milliseconds(2), milliseconds(4), milliseconds(6)}));
    every.reset();
    // Runs on to 11 ms, past the 8 and 10 ms at which a live subscription would have called again.
    sim.runFor(milliseconds(4));
    EXPECT_EQ(calls.size(), 3u);
}

TEST(SimulationEvery, AnActionThatThrowsEndsTheRunAndKeepsItsPeriod) {
    Simulation sim(imagePath("sample"));
    struct Stop {};
    int calls = 0;
    const Subscription every = sim.every(milliseconds(1), [&] {
        // The count goes up before the throw, so the call that throws is included in the total.
        if (++calls == 2) throw Stop{};
    });
    EXPECT_THROW(sim.runFor(milliseconds(5)), Stop);
    // Simulated time stands at the call that threw, not at the 5 ms asked for.
    EXPECT_EQ(sim.now(), milliseconds(2));
    sim.runFor(milliseconds(2));
    // The second run covers 2 to 4 ms and adds the calls at 3 and 4 ms to the two before, so the
    // exception neither ended the subscription nor shifted its period.
    EXPECT_EQ(calls, 4);
}

TEST(SimulationEvery, AnActionMayEndItsOwnSubscription) {
    Simulation sim(imagePath("sample"));
    int calls = 0;
    // Declared before it is assigned, so that the action can capture it by reference and reset it
    // from inside its own call.
    Subscription every;
    every = sim.every(milliseconds(1), [&] {
        ++calls;
        every.reset();
    });
    sim.runFor(milliseconds(5));
    // Without the reset, the 5 ms run would have made five calls.
    EXPECT_EQ(calls, 1);
}

// The chip's blocks see the debugger's halt: a stall bit stops them only while the core is halted.
TEST(SimulationDebugHalt, TheChipIsToldWhileTheCoreIsHaltedForTheDebugger) {
    Simulation sim(imagePath("sample"));
    DebugHalt& halt = sim.board().chip.debugHalt;
    std::vector<bool> seen;
    // Subscribed before the first run, so that the halt at the breakpoint is recorded too.
    const Subscription watching = halt.changed.subscribe([&](bool halted) { seen.push_back(halted); });
    const auto main = sim.emulator().image().symbol("main");
    ASSERT_TRUE(main);
    sim.emulator().setBreakpoint(*main, true);
    // The run ends early, with Debug as its reason, when the core reaches main.
    EXPECT_EQ(sim.runFor(milliseconds(10)), Emulator::StopReason::Debug);
    EXPECT_TRUE(halt.halted());
    // Removed before resuming, so that the core does not stop at main again and the next run can
    // use its full time.
    sim.emulator().setBreakpoint(*main, false);
    sim.emulator().resumeFromDebug(false);
    EXPECT_EQ(sim.runFor(milliseconds(1)), Emulator::StopReason::Target);
    EXPECT_FALSE(halt.halted());
    // One notification for each change and no repeats: true at the breakpoint, false once the core
    // goes on.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace sim
