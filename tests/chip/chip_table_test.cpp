// The chip built from a table: a row's interrupt numbers say where the block's lines go, the
// rows and the models agree on how many lines there are, and a row without a model gets the
// stand-in at its base, behind its clock gate.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "board/regs/scb.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"
#include "sim/chip/chip.h"
#include "sim/peripherals/scs/scs.h"
#include "sim/peripherals/uart/uart.h"

namespace sim {
namespace {

using Kind = SysCtl::Kind;

constexpr unsigned kOtherIrq = 7;  // not UART0's
constexpr std::uint32_t kStandInBase = 0x40030000;

// A chip of its own: System Control, the system control space and UART0 on another NVIC input.
std::vector<BlockRow> tableWithUart0On(std::vector<unsigned> interrupts) {
    return {
        {"System Control", SYSCTL_BASE, SysCtl::build, {SYSCTL_IRQ}},
        {"UART0", UART0_BASE, Uart::build, std::move(interrupts), ClockGate{Kind::Uart, 0}},
        {"Timer 0", kStandInBase, nullptr, {}, ClockGate{Kind::Timer, 0}},
        {"System Control Space", SCS_BASE, SystemControlSpace::build, {}, std::nullopt, SCS_SIZE},
    };
}

TEST(ChipTable, ABlocksLineRaisesTheNvicInputItsRowNames) {
    Clock clock;
    Bus bus;
    const std::vector<BlockRow> table = tableWithUart0On({kOtherIrq});
    Chip chip(clock, bus, table);
    auto& uart = chip.block<Uart>("UART0");
    const auto& nvic = chip.block<SystemControlSpace>("System Control Space");
    uart.write(UARTCTL, UARTCTL_UARTEN | UARTCTL_RXE);
    uart.write(UARTIM, UARTINT_RX);
    uart.receive('x');
    EXPECT_TRUE(nvic.interruptLine(kOtherIrq));
    EXPECT_FALSE(nvic.interruptLine(UART0_IRQ));
}

TEST(ChipTable, ARowNamesAsManyLinesAsItsModelRaises) {
    for (const std::vector<unsigned>& interrupts : {std::vector<unsigned>{}, std::vector<unsigned>{5, 6}}) {
        Clock clock;
        Bus bus;
        const std::vector<BlockRow> table = tableWithUart0On(interrupts);
        EXPECT_THROW(Chip(clock, bus, table), std::logic_error) << interrupts.size() << " lines";
    }
}

// Every µDMA request a model makes has a channel assignment for its row's name.
TEST(ChipTable, ABlocksDmaRequestsNeedChannelAssignments) {
    Clock clock;
    Bus bus;
    std::vector<BlockRow> table = tableWithUart0On({UART0_IRQ});
    table[1].name = "QEI0";  // a model making two requests where the assignments give it none
    EXPECT_THROW(Chip(clock, bus, table), std::logic_error);
}

TEST(ChipTable, ARowWithoutAModelIsTheStandInBehindItsGate) {
    Clock clock;
    Bus bus;
    const std::vector<BlockRow> table = tableWithUart0On({UART0_IRQ});
    Chip chip(clock, bus, table);
    const Bus::Region* region = bus.find(kStandInBase);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->name, "Timer 0");
    EXPECT_FALSE(region->isClocked());
    bus.write(SYSCTL_BASE + RCGCTIMER, 1u << 0);
    clock.advanceByCycles(SysCtl::kSettleCycles);
    EXPECT_TRUE(region->isClocked());
    EXPECT_EQ(bus.read(kStandInBase + 4), 0u);
    ASSERT_EQ(bus.unmodelled.entries().size(), 1u);
    EXPECT_EQ(bus.unmodelled.entries()[0].describe(), "Timer 0 +0x004 read, 1 time");
}

}  // namespace
}  // namespace sim
