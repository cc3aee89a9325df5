// The composed board: what the bus serves and reports, and the interrupt lines its blocks raise.
#include "sim/board/board.h"

#include <gtest/gtest.h>

#include <vector>

#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"
#include "tests/board/board_fixture.h"

namespace sim {
namespace {

// Drives the composed board through its bus and checks what is served, what is recorded as a fault
// and which interrupt lines rise. Each test gets a fresh Board from BoardTest, so faults are
// counted from zero. An access is judged by its address and by whether the block there has its
// clock: the clock bit is written first, then the simulated clock is advanced by the settling
// time, and only then does the block answer. A strict bus also throws the fault it records.
constexpr std::uint32_t kUnmapped = 0x40014000;  // between UART7 and I2C0: no block there

using test::BoardTest;

TEST_F(BoardTest, UnmappedAccessReportedWithAddressAndValue) {
    board.bus.write(kUnmapped, 0x1234);
    // An unmapped read still returns, with 0, as the bus is not strict by default. The write
    // before it is recorded first, so the faults are in order of access.
    EXPECT_EQ(board.bus.read(kUnmapped + 4), 0u);
    ASSERT_EQ(board.bus.faults().size(), 2u);
    const BusFault& w = board.bus.faults()[0];
    EXPECT_EQ(w.kind, BusFault::Kind::Unmapped);
    EXPECT_TRUE(w.write);
    EXPECT_EQ(w.address, kUnmapped);
    EXPECT_EQ(w.value, 0x1234u);
    const BusFault& r = board.bus.faults()[1];
    EXPECT_FALSE(r.write);
    EXPECT_EQ(r.address, kUnmapped + 4);
}

TEST_F(BoardTest, UnknownOffsetInsideABlockReportedAsUnmapped) {
    constexpr std::uint32_t kRcc = SYSCTL_BASE + 0x064;               // reserved, between RCC and GPIOHBCTL
    constexpr std::uint32_t kGpioReserved = GPIO_PORTF_BASE + 0x538;  // after GPIODMACTL
    // Without the clock, the write to the port's reserved offset would be reported as Unclocked,
    // and the missing register would not be what is tested.
    clockPortF();
    board.bus.read(kRcc);
    board.bus.write(kGpioReserved, 0x11);
    ASSERT_EQ(board.bus.faults().size(), 2u);
    EXPECT_EQ(board.bus.faults()[0].kind, BusFault::Kind::Unmapped);
    EXPECT_EQ(board.bus.faults()[0].address, kRcc);
    EXPECT_EQ(board.bus.faults()[1].address, kGpioReserved);
    EXPECT_EQ(board.bus.faults()[1].value, 0x11u);
}

TEST_F(BoardTest, UnclockedPortAccessReportedAndNotServed) {
    board.bus.write(GPIO_PORTF_BASE + GPIODIR, 0x0E);
    ASSERT_EQ(board.bus.faults().size(), 1u);
    EXPECT_EQ(board.bus.faults()[0].kind, BusFault::Kind::Unclocked);
    // The refused write leaves no trace: the direction is still 0, and the clock coming on later
    // does not replay it. The write has to be made again, as it is below.
    EXPECT_EQ(board.gpio('F').dir(), 0);
    clockPortF();
    board.bus.write(GPIO_PORTF_BASE + GPIODIR, 0x0E);
    EXPECT_EQ(board.gpio('F').dir(), 0x0E);
    EXPECT_EQ(board.bus.faults().size(), 1u);
}

TEST_F(BoardTest, StrictBusThrowsTheFault) {
    board.bus.setStrict(true);
    try {
        board.bus.read(GPIO_PORTA_BASE + GPIODATA_ALL);
        FAIL() << "no BusError";
    } catch (const BusError& e) {
        EXPECT_EQ(e.fault.kind, BusFault::Kind::Unclocked);
        EXPECT_EQ(e.fault.address, GPIO_PORTA_BASE + GPIODATA_ALL);
    }
    EXPECT_THROW(board.bus.read(SYSCTL_BASE + 0x064), BusError);
}

TEST_F(BoardTest, FaultListenersHearEachFaultAlsoWhenStrict) {
    std::vector<std::uint32_t> heard;
    const Subscription listening = board.bus.faulted.subscribe([&](const BusFault& f) { heard.push_back(f.address); });
    board.bus.read(kUnmapped);
    board.bus.setStrict(true);
    // The throw does not skip the listener or the record: the address is heard and the fault is
    // counted as the second one.
    EXPECT_THROW(board.bus.write(GPIO_PORTA_BASE + GPIODIR, 1), BusError);
    EXPECT_EQ(heard, (std::vector<std::uint32_t>{kUnmapped, GPIO_PORTA_BASE + GPIODIR}));
    EXPECT_EQ(board.bus.faults().size(), 2u);
}

TEST_F(BoardTest, EveryPortMappedAtItsBaseBehindItsOwnClock) {
    const struct {
        char letter;
        std::uint32_t base;
    } ports[] = {{'A', GPIO_PORTA_BASE}, {'B', GPIO_PORTB_BASE}, {'C', GPIO_PORTC_BASE},
                 {'D', GPIO_PORTD_BASE}, {'E', GPIO_PORTE_BASE}, {'F', GPIO_PORTF_BASE}};
    for (unsigned n = 0; n < 6; ++n) {
        const auto& p = ports[n];
        EXPECT_EQ(board.gpioPorts()[n], &board.gpio(p.letter));
        EXPECT_EQ(board.gpio(p.letter).letter(), p.letter);
        const Bus::Region* region = board.bus.find(p.base + GPIOPCTL);
        ASSERT_NE(region, nullptr) << p.letter;
        EXPECT_EQ(region->base, p.base);
        EXPECT_EQ(region->peripheral, &board.gpio(p.letter));
        EXPECT_FALSE(region->isClocked());
        // This writes the whole register with one port's bit, so the ports of earlier rounds lose
        // theirs. That does no harm here, as each port is checked within its own round, and
        // isClocked() was false before the write.
        board.bus.write(SYSCTL_BASE + RCGC2, GPIO_PORT_BIT(n));
        board.clock.advanceByCycles(SysCtl::kSettleCycles);
        EXPECT_TRUE(region->isClocked()) << p.letter;
    }
    EXPECT_THROW(board.gpio('G'), std::out_of_range);
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {}  // namespace
}  // namespace sim

namespace sim {
namespace {

TEST_F(BoardTest, Uart0RaisesItsNvicLineWhileAnUnmaskedInterruptIsPending) {
    board.bus.write(SYSCTL_BASE + RCGCUART, RCGCUART_R0);
    board.clock.advanceByCycles(SysCtl::kSettleCycles);
    board.bus.write(UART0_BASE + UARTCTL, UARTCTL_UARTEN | UARTCTL_RXE);
    board.bus.write(UART0_BASE + UARTIM, UARTINT_RX);
    EXPECT_FALSE(board.scs.interruptLine(UART0_IRQ));
    board.uart0.receive('x');  // without the FIFO one character reaches the trigger level
    EXPECT_TRUE(board.scs.interruptLine(UART0_IRQ));
    // Reading the data register takes the only character out, which ends the receive condition and
    // lets the line fall without a write to clear it.
    board.bus.read(UART0_BASE + UARTDR);
    EXPECT_FALSE(board.scs.interruptLine(UART0_IRQ));
    board.uart0.receive('y');
    board.bus.write(UART0_BASE + UARTIM, 0);  // masked: the line drops, the raw status stays
    EXPECT_FALSE(board.scs.interruptLine(UART0_IRQ));
    EXPECT_TRUE(board.bus.read(UART0_BASE + UARTRIS) & UARTINT_RX);
}

}  // namespace
}  // namespace sim
