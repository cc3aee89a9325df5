// The general-purpose timers' register contract, for a 16/32-bit timer (Timer 0 with GPTMSYNC,
// the others without) and a 32/64-bit wide timer, and how Timer A's and Timer B's load and match
// registers join in the concatenated configuration.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board/regs/timer.h"
#include "sim/peripherals/timer/timer.h"
#include "sim/time/clock.h"
#include "tests/peripherals/register_contract.h"

namespace sim {
namespace {

using Kind = ExpectedRegister::Kind;

// Builds the rows for one kind of timer, each with name, offset, reset value, writable bits and,
// where it is not the default, the kind of access. A wide timer has 32-bit halves, 16-bit
// prescalers and bit 16 in its interrupt registers. Timer A's load, match and value rows are 32
// bits for both kinds, while Timer B's follow the width of a half.
std::vector<ExpectedRegister> timerRegisters(bool wide, bool sync) {
    const std::uint32_t half = wide ? 0xFFFFFFFF : 0xFFFF;
    const std::uint32_t prescale = wide ? 0xFFFF : 0xFF;
    const std::uint32_t interrupts = wide ? 0x10F1F : 0xF1F;
    std::vector<ExpectedRegister> rows{
        {"GPTMCFG", 0x000, 0, 0x7},
        {"GPTMTAMR", 0x004, 0, 0xFFF},
        {"GPTMTBMR", 0x008, 0, 0xFFF},
        {"GPTMCTL", 0x00C, 0, 0x6F7F},
        {"GPTMIMR", 0x018, 0, interrupts},
        {"GPTMRIS", 0x01C, 0, 0, Kind::ReadOnly},
        {"GPTMMIS", 0x020, 0, 0, Kind::ReadOnly},
        {"GPTMICR", 0x024, 0, interrupts, Kind::WriteOnly},
        {"GPTMTAILR", 0x028, 0xFFFFFFFF, 0xFFFFFFFF},
        {"GPTMTBILR", 0x02C, half, half},
        {"GPTMTAMATCHR", 0x030, 0xFFFFFFFF, 0xFFFFFFFF},
        {"GPTMTBMATCHR", 0x034, half, half},
        {"GPTMTAPR", 0x038, 0, prescale},
        {"GPTMTBPR", 0x03C, 0, prescale},
        {"GPTMTAPMR", 0x040, 0, prescale},
        {"GPTMTBPMR", 0x044, 0, prescale},
        {"GPTMTAR", 0x048, 0xFFFFFFFF, 0, Kind::ReadOnly},
        {"GPTMTBR", 0x04C, half, 0, Kind::ReadOnly},
        {"GPTMTAV", 0x050, 0xFFFFFFFF, 0xFFFFFFFF},  // sets the count, which a stopped timer holds
        {"GPTMTBV", 0x054, half, half},
        {"GPTMRTCPD", 0x058, 0x7FFF, 0, Kind::ReadOnly},
        {"GPTMTAPS", 0x05C, 0, 0, Kind::ReadOnly},
        {"GPTMTBPS", 0x060, 0, 0, Kind::ReadOnly},
        {"GPTMTAPV", 0x064, 0, 0, Kind::ReadOnly},
        {"GPTMTBPV", 0x068, 0, 0, Kind::ReadOnly},
        {"GPTMPP", 0xFC0, wide ? 1u : 0u, 0, Kind::ReadOnly},
    };
    if (sync) rows.push_back({"GPTMSYNC", 0x010, 0, 0xFFFFFF});
    return rows;
}

class TimerContract : public ::testing::Test {
protected:
    // Hands out a recipe and not a timer, so that the contract check can make a fresh one in its
    // reset state when it needs it. The lambda holds this fixture's address, and the timers made
    // refer to its clocks, so it must not outlive the test.
    BlockFactory factory(unsigned instance, bool wide) {
        return [this, instance, wide] { return std::make_unique<Timer>(clock, clocks, debug, instance, wide); };
    }
    Clock clock;
    // Built from the clock, which therefore has to be declared before it.
    ChipClocks clocks{clock};
    DebugHalt debug;
};

TEST_F(TimerContract, RegistersOfTimer0) { expectRegisterContract(factory(0, false), timerRegisters(false, true)); }

TEST_F(TimerContract, RegistersOfTheOther16By32BitTimers) {
    expectRegisterContract(factory(3, false), timerRegisters(false, false));
}

TEST_F(TimerContract, RegistersOfAWideTimer) { expectRegisterContract(factory(0, true), timerRegisters(true, false)); }

TEST_F(TimerContract, ConcatenatedLoadAndMatchSpanBothHalves) {
    Timer timer(clock, clocks, debug, 1, false);
    const struct { std::uint32_t a, b; } pairs[] = {{GPTMTAILR, GPTMTBILR}, {GPTMTAMATCHR, GPTMTBMATCHR}};
    for (const auto& p : pairs) {
        timer.write(GPTMCFG, GPTMCFG_CONCATENATED);
        timer.write(p.a, 0x12345678);
        // The upper half of the store to Timer A's register, 0x1234 of 0x12345678, has landed
        // here.
        EXPECT_EQ(timer.read(p.b), 0x1234u) << "Timer B's register holds the upper 16 bits";
        timer.write(p.b, 0xABCD);
        EXPECT_EQ(timer.read(p.a), 0xABCD5678u);
        // Split, Timer A's register shows its own 16 bits only.
        timer.write(GPTMCFG, GPTMCFG_SPLIT);
        EXPECT_EQ(timer.read(p.a), 0x5678u);
        // The upper half, 0x9999, differs from the 0xABCD in Timer B's register, so a split store
        // that still spilled over would show in the last check of the loop.
        timer.write(p.a, 0x9999'4321);
        EXPECT_EQ(timer.read(p.a), 0x4321u);
        EXPECT_EQ(timer.read(p.b), 0xABCDu) << "a split write leaves Timer B's register";
    }
    // A wide timer's halves are 32 bits each, concatenated or not.
    Timer wide(clock, clocks, debug, 1, true);
    wide.write(GPTMTAILR, 0x12345678);
    wide.write(GPTMTBILR, 0x9ABCDEF0);
    EXPECT_EQ(wide.read(GPTMTAILR), 0x12345678u);
    EXPECT_EQ(wide.read(GPTMTBILR), 0x9ABCDEF0u);
}

}  // namespace
}  // namespace sim
