// The composed board: what the bus serves and reports, and the LED and switches on Port F.
#include "sim/board/board.h"

#include <gtest/gtest.h>

#include <vector>

#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"
#include "sim/devices/push_switch/push_switch.h"
#include "sim/devices/rgb_led/rgb_led.h"

namespace sim {
namespace {

constexpr std::uint32_t kUnmapped = 0x40014000;  // between UART7 and I2C0: no block there

class BoardTest : public ::testing::Test {
protected:
    void clockPortF() {
        board.bus.write(SYSCTL_BASE + RCGCGPIO, RCGCGPIO_R5);
        board.clock.advanceBy(SysCtl::kSettleCycles);  // the port answers once its clock has settled
    }
    // Port F as the LED programs set it up: LED pins outputs, switches pulled-up inputs.
    void setUpPortF() {
        clockPortF();
        write(GPIOLOCK, GPIO_LOCK_KEY);
        write(GPIOCR, 0x01);
        write(GPIODIR, 0x0E);
        write(GPIODEN, 0xFF);
        write(GPIOPUR, 0x11);
    }
    void write(std::uint32_t offset, std::uint32_t value) { board.bus.write(GPIO_PORTF_BASE + offset, value); }

    Board board;
};

TEST_F(BoardTest, UnmappedAccessReportedWithAddressAndValue) {
    board.bus.write(kUnmapped, 0x1234);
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
        board.bus.write(SYSCTL_BASE + RCGC2, GPIO_PORT_BIT(n));
        board.clock.advanceBy(SysCtl::kSettleCycles);
        EXPECT_TRUE(region->isClocked()) << p.letter;
    }
    EXPECT_THROW(board.gpio('G'), std::out_of_range);
}

TEST_F(BoardTest, LedShowsTheColourOfThePattern) {
    setUpPortF();
    const struct {
        std::uint32_t pattern;
        int colour;
        const char* name;
    } cases[] = {{0x08, 1, "green"},  {0x04, 2, "blue"},    {0x0C, 3, "cyan"},  {0x02, 4, "red"},
                 {0x0A, 5, "yellow"}, {0x06, 6, "magenta"}, {0x0E, 7, "white"}, {0x00, 0, "off"}};
    for (const auto& c : cases) {
        write(GPIODATA_ALL, c.pattern);
        EXPECT_EQ(board.device<RgbLed>("RGB LED").colour(), c.colour) << "pattern 0x" << std::hex << c.pattern;
        EXPECT_EQ(RgbLed::colourName(c.colour), c.name);
    }
    EXPECT_EQ(RgbLed::colourName(8), "?");
}

TEST_F(BoardTest, LedHistoryRecordsEachChangeWithItsTime) {
    setUpPortF();
    board.clock.advanceTo(1000);
    write(GPIODATA_ALL, 0x08);
    board.clock.advanceTo(2000);
    write(GPIODATA_ALL, 0x18);  // PF4 is an input: no colour change
    board.clock.advanceTo(3000);
    write(GPIODATA_ALL, 0x00);
    const std::vector<RgbLed::Change> expected{{0, 0}, {1000, 1}, {3000, 0}};
    EXPECT_EQ(board.device<RgbLed>("RGB LED").history(), expected);
}

TEST_F(BoardTest, SwitchesReadLowOnlyWhilePressed) {
    setUpPortF();
    const auto data = [&] { return board.bus.read(GPIO_PORTF_BASE + GPIODATA_ALL); };
    EXPECT_EQ(data() & 0x11, 0x11u);
    board.device<PushSwitch>("SW1").press();
    EXPECT_TRUE(board.device<PushSwitch>("SW1").pressed());
    EXPECT_EQ(data() & 0x11, 0x01u);
    board.device<PushSwitch>("SW2").press();
    EXPECT_EQ(data() & 0x11, 0x00u);
    board.device<PushSwitch>("SW1").release();
    board.device<PushSwitch>("SW2").release();
    EXPECT_FALSE(board.device<PushSwitch>("SW2").pressed());
    EXPECT_EQ(data() & 0x11, 0x11u);
}

TEST_F(BoardTest, Sw2ReadsLowWithoutTheCommittedPullUp) {
    clockPortF();
    write(GPIODEN, 0xFF);
    write(GPIOPUR, 0x11);  // PF0 is still locked: neither enabled nor pulled up
    EXPECT_EQ(board.bus.read(GPIO_PORTF_BASE + GPIODATA_ALL) & 0x11, 0x10u);
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// Blocks the chip has but the simulator does not model read 0, take writes and are listed with
// their counts; their clocks still gate them; addresses the chip does not decode still fault.
TEST_F(BoardTest, UnmodelledBlocksAnswerBehindTheirClocksAndAreListed) {
    struct Block {
        const char* name;
        std::uint32_t base;
        std::uint32_t rcgc, bit;  // the per-peripheral gating register and bit
    };
    const Block blocks[] = {
        {"Timer 0", 0x40030000, RCGCTIMER, 1u << 0}, {"ADC1", 0x40039000, RCGCADC, 1u << 1},
        {"SSI2", 0x4000A000, RCGCSSI, 1u << 2},      {"I2C2", 0x40022000, RCGCI2C, 1u << 2},
        {"PWM0", 0x40028000, RCGCPWM, 1u << 0},      {"Wide Timer 5", 0x4004F000, RCGCWTIMER, 1u << 5},
        {"UART7", 0x40013000, RCGCUART, 1u << 7},    {"uDMA", 0x400FF000, RCGCDMA, 1u << 0},
    };
    for (const Block& b : blocks) {
        SCOPED_TRACE(b.name);
        Board fresh;
        const Bus::Region* region = fresh.bus.find(b.base);
        if (!region) {
            ADD_FAILURE() << "not mapped";
            continue;
        }
        if (region->name != b.name) continue;  // a model of its own serves it now
        fresh.bus.read(b.base + 0x10);
        ASSERT_EQ(fresh.bus.faults().size(), 1u) << "an unclocked block faults";
        EXPECT_EQ(fresh.bus.faults()[0].kind, BusFault::Kind::Unclocked);
        EXPECT_TRUE(fresh.bus.unmodelled.entries().empty());

        fresh.bus.write(SYSCTL_BASE + b.rcgc, b.bit);
        fresh.clock.advanceBy(SysCtl::kSettleCycles);
        fresh.bus.write(b.base + 0x10, 0x1234);
        EXPECT_EQ(fresh.bus.read(b.base + 0x10), 0u);
        fresh.bus.write(b.base + 0x10, 0x5678);
        EXPECT_EQ(fresh.bus.faults().size(), 1u);
        const auto& entries = fresh.bus.unmodelled.entries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].block, b.name);
        EXPECT_EQ(entries[0].offset, 0x10u);
        EXPECT_TRUE(entries[0].write);
        EXPECT_EQ(entries[0].count, 2u);
        EXPECT_FALSE(entries[1].write);
        EXPECT_EQ(entries[1].count, 1u);
    }
}

TEST_F(BoardTest, BlocksWithoutAClockGateAnswerFromReset) {
    constexpr std::uint32_t kFlashControl = 0x400FD000;
    board.bus.read(kFlashControl + 0x008);
    EXPECT_TRUE(board.bus.faults().empty());
    ASSERT_EQ(board.bus.unmodelled.entries().size(), 1u);
    EXPECT_EQ(board.bus.unmodelled.entries()[0].describe(), "Flash Control +0x008 read, 1 time");
}

TEST_F(BoardTest, AddressesBetweenTheChipsBlocksStillFault) {
    for (const std::uint32_t address : {0x40014000u, 0x40042000u, 0x40060000u, 0x400FA000u}) {
        board.bus.read(address);
        ASSERT_FALSE(board.bus.faults().empty());
        EXPECT_EQ(board.bus.faults().back().kind, BusFault::Kind::Unmapped) << std::hex << address;
    }
    EXPECT_TRUE(board.bus.unmodelled.entries().empty());
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

TEST_F(BoardTest, Uart0RaisesItsNvicLineWhileAnUnmaskedInterruptIsPending) {
    board.bus.write(SYSCTL_BASE + RCGCUART, RCGCUART_R0);
    board.clock.advanceBy(SysCtl::kSettleCycles);
    board.bus.write(UART0_BASE + UARTCTL, UARTCTL_UARTEN | UARTCTL_RXE);
    board.bus.write(UART0_BASE + UARTIM, UARTINT_RX);
    EXPECT_FALSE(board.scs.interruptLine(UART0_IRQ));
    board.uart0.receive('x');  // without the FIFO one character reaches the trigger level
    EXPECT_TRUE(board.scs.interruptLine(UART0_IRQ));
    board.bus.read(UART0_BASE + UARTDR);
    EXPECT_FALSE(board.scs.interruptLine(UART0_IRQ));
    board.uart0.receive('y');
    board.bus.write(UART0_BASE + UARTIM, 0);  // masked: the line drops, the raw status stays
    EXPECT_FALSE(board.scs.interruptLine(UART0_IRQ));
    EXPECT_TRUE(board.bus.read(UART0_BASE + UARTRIS) & UARTINT_RX);
}

}  // namespace
}  // namespace sim
