// The driver-library calls for the UARTs beyond the console, the I2C modules and the interrupts,
// on the board model: what each leaves in the registers, and that a transfer made with them
// really happens (a UART in loopback, an I2C module's master talking to its own slave).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/reg.h"
#include "board/regs/i2c.h"
#include "board/regs/scb.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"
#include "platform/i2c.h"
#include "platform/interrupt.h"
#include "platform/sysctl.h"
#include "platform/uart.h"
#include "sim/host/host_board.h"

namespace {

using sim::RegisterAccess;

// The fixture logs register writes only, in order, so a test can demand the exact number, sequence
// and values of the writes a call makes. Resulting state is read back through reg::read, and the
// model's blocks are reached through host when a test has to play the outside world, such as a
// character arriving at a UART. The I2C tests further down build on the same log.
class SerialCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        watch = host.registerAccessed.subscribe([this](const RegisterAccess& a) {
            if (a.write) writes.push_back(a);
        });
    }

    sim::HostBoard host;
    sim::Subscription watch;
    std::vector<RegisterAccess> writes;
};

// The handlers do nothing, as only their addresses are compared; there are two so that a mix-up
// between UARTs would be seen.
void handlerOne() {}
void handlerTwo() {}

TEST_F(SerialCallsTest, PeripheralEnableGatesEveryUartAndI2cModule) {
    // The bit is looked up in the peripheral ready register, not in the clock gate, so a module
    // must be usable by the time the enable call returns.
    const struct {
        std::uint32_t id;
        std::uint32_t pr;
        std::uint32_t bit;
    } cases[] = {
        {SYSCTL_PERIPH_UART1, PRUART, 1u << 1}, {SYSCTL_PERIPH_UART4, PRUART, 1u << 4},
        {SYSCTL_PERIPH_UART7, PRUART, 1u << 7}, {SYSCTL_PERIPH_I2C0, PRI2C, 1u << 0},
        {SYSCTL_PERIPH_I2C1, PRI2C, 1u << 1},   {SYSCTL_PERIPH_I2C2, PRI2C, 1u << 2},
    };
    for (const auto& c : cases) {
        SysCtlPeripheralEnable(c.id);
        EXPECT_TRUE(reg::read(SYSCTL_BASE + c.pr) & c.bit) << std::hex << c.id;
    }
}

TEST_F(SerialCallsTest, UartInterruptMaskStatusAndClear) {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_UART1);
    UARTIntEnable(UART1_BASE, UART_INT_RX | UART_INT_RT);
    // The second enable names only OE. RX and RT must survive it, so the call has to add to the
    // mask and not replace it.
    UARTIntEnable(UART1_BASE, UART_INT_OE);
    EXPECT_EQ(reg::read(UART1_BASE + UARTIM), UART_INT_RX | UART_INT_RT | UART_INT_OE);
    UARTIntDisable(UART1_BASE, UART_INT_RT);
    EXPECT_EQ(reg::read(UART1_BASE + UARTIM), UART_INT_RX | UART_INT_OE);

    // A full receive FIFO overruns: raw OE and RX, masked the same as both are enabled.
    UARTConfigSetExpClk(UART1_BASE, 16'000'000, 115200, UART_CONFIG_WLEN_8);
    sim::Uart& uart1 = host.board.chip.block<sim::Uart>("UART1");
    // Counting from 0 to 16 gives 17 characters, one more than the FIFO's 16 places, and the last
    // one causes the overrun.
    for (int n = 0; n <= 16; ++n) uart1.receive('x');
    // Other raw bits may be set as well, so only the two of interest are compared.
    EXPECT_EQ(UARTIntStatus(UART1_BASE, false) & (UART_INT_OE | UART_INT_RX), UART_INT_OE | UART_INT_RX);
    UARTIntDisable(UART1_BASE, UART_INT_RX);
    // RX is still pending in the raw status but no longer enabled, which leaves OE alone in the
    // masked one.
    EXPECT_EQ(UARTIntStatus(UART1_BASE, true), UART_INT_OE);
    writes.clear();
    UARTIntClear(UART1_BASE, UART_INT_OE);
    ASSERT_EQ(writes.size(), 1u) << "a write of the bits to clear, no read first";
    // UARTICR clears the bits written as 1, so the value must hold the named bit and nothing else.
    EXPECT_EQ(writes[0], (RegisterAccess{true, UART1_BASE + UARTICR, UART_INT_OE}));
    EXPECT_EQ(UARTIntStatus(UART1_BASE, true), 0u);
}

TEST_F(SerialCallsTest, FifoLevelsAndTheFifoItself) {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_UART2);
    // The transmit level is in bits 2:0 and the receive level in bits 5:3, counted from 0 for 1/8
    // up to 4 for 7/8. Transmit 1/8 with receive 7/8 gives 4 << 3 | 0 = 0x20, and transmit 2/8
    // with receive 6/8 gives 3 << 3 | 1 = 0x19.
    const struct {
        std::uint32_t tx, rx, ifls;
    } cases[] = {
        {UART_FIFO_TX1_8, UART_FIFO_RX7_8, 0x20},
        {UART_FIFO_TX4_8, UART_FIFO_RX4_8, 0x12},
        {UART_FIFO_TX7_8, UART_FIFO_RX1_8, 0x04},
        {UART_FIFO_TX2_8, UART_FIFO_RX6_8, 0x19},
    };
    for (const auto& c : cases) {
        UARTFIFOLevelSet(UART2_BASE, c.tx, c.rx);
        EXPECT_EQ(reg::read(UART2_BASE + UARTIFLS), c.ifls);
    }
    // A word length is put in first, so that the FIFO calls can be seen to change FEN and keep the
    // rest of the register.
    reg::write(UART2_BASE + UARTLCRH, UARTLCRH_WLEN_8);
    UARTFIFOEnable(UART2_BASE);
    EXPECT_EQ(reg::read(UART2_BASE + UARTLCRH), UARTLCRH_WLEN_8 | UARTLCRH_FEN);
    UARTFIFODisable(UART2_BASE);
    EXPECT_EQ(reg::read(UART2_BASE + UARTLCRH), UARTLCRH_WLEN_8);
}

TEST_F(SerialCallsTest, NonBlockingCharactersNeverWait) {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_UART3);
    UARTConfigSetExpClk(UART3_BASE, 16'000'000, 115200, UART_CONFIG_WLEN_8);
    // Loopback feeds the transmitter's output to the receiver without wiring; setBits adds it and
    // keeps what the configuration has just written.
    reg::setBits(UART3_BASE + UARTCTL, UARTCTL_LBE);
    EXPECT_EQ(UARTCharGetNonBlocking(UART3_BASE), -1) << "nothing received";
    EXPECT_TRUE(UARTCharPutNonBlocking(UART3_BASE, 'k'));
    // The character arrives only after a whole frame of simulated time, so the clock is moved one
    // tick past the frame's end.
    host.board.clock.advanceByCycles(host.board.chip.block<sim::Uart>("UART3").frameTicks() + 1);
    EXPECT_EQ(UARTCharGetNonBlocking(UART3_BASE), 'k') << "back through the loop";

    // The transmitter off, the FIFO fills: the seventeenth character is refused, not waited for.
    reg::clearBits(UART3_BASE + UARTCTL, UARTCTL_UARTEN);
    // With the UART disabled nothing drains the FIFO, so exactly 16 characters fit.
    for (int n = 0; n < 16; ++n) EXPECT_TRUE(UARTCharPutNonBlocking(UART3_BASE, 'a'));
    EXPECT_FALSE(UARTSpaceAvail(UART3_BASE));
    const sim::Time before = host.board.clock.now();
    EXPECT_FALSE(UARTCharPutNonBlocking(UART3_BASE, 'b'));
    // At 115200 baud a ten-bit frame lasts about 87 microseconds, so a call that waited for room
    // would go far over this limit.
    EXPECT_LT(host.board.clock.now() - before, sim::microseconds(1));
}

TEST_F(SerialCallsTest, FlowControlAndClockSourceSetOnlyTheirBits) {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_UART1);
    const std::uint32_t ctl = UART1_BASE + UARTCTL;
    // The enable and RTS bits are set beforehand, so the loop can show that the flow control call
    // leaves them alone.
    reg::write(ctl, UARTCTL_RESET | UARTCTL_UARTEN | UARTCTL_RTS);
    const struct {
        std::uint32_t mode, flow;
    } cases[] = {
        {UART_FLOWCONTROL_TX, UARTCTL_CTSEN},
        {UART_FLOWCONTROL_RX, UARTCTL_RTSEN},
        {UART_FLOWCONTROL_TX | UART_FLOWCONTROL_RX, UARTCTL_CTSEN | UARTCTL_RTSEN},
        {UART_FLOWCONTROL_NONE, 0},
    };
    // The modes are applied one after another to the same register. Going from TX to RX requires
    // CTSEN to be dropped, and the final NONE must clear both bits.
    for (const auto& c : cases) {
        UARTFlowControlSet(UART1_BASE, c.mode);
        EXPECT_EQ(reg::read(ctl), UARTCTL_RESET | UARTCTL_UARTEN | UARTCTL_RTS | c.flow) << std::hex << c.mode;
    }
    UARTClockSourceSet(UART1_BASE, UART_CLOCK_PIOSC);
    EXPECT_EQ(reg::read(UART1_BASE + UARTCC), UARTCC_CS_PIOSC);
    // Returning to the system clock shows that the source field is overwritten, not added to.
    UARTClockSourceSet(UART1_BASE, UART_CLOCK_SYSTEM);
    EXPECT_EQ(reg::read(UART1_BASE + UARTCC), UARTCC_CS_SYSCLK);
}

TEST_F(SerialCallsTest, DmaEnableAndDisableSetAndClearOnlyTheirBits) {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_UART1);
    // The steps depend on their order, as each starts from the register the one before left. The
    // second expects TXDMAE to be still set from the first, and the third removes only that bit.
    const struct {
        bool enable;
        std::uint32_t flags;
        std::uint32_t dmactl;  // UARTDMACTL after the call
    } steps[] = {
        {true, UART_DMA_TX, UARTDMACTL_TXDMAE},
        {true, UART_DMA_RX | UART_DMA_ERR_RXSTOP, UARTDMACTL_RXDMAE | UARTDMACTL_TXDMAE | UARTDMACTL_DMAERR},
        {false, UART_DMA_TX, UARTDMACTL_RXDMAE | UARTDMACTL_DMAERR},
        {false, UART_DMA_RX | UART_DMA_TX | UART_DMA_ERR_RXSTOP, 0},
    };
    for (const auto& s : steps) {
        if (s.enable)
            UARTDMAEnable(UART1_BASE, s.flags);
        else
            UARTDMADisable(UART1_BASE, s.flags);
        EXPECT_EQ(reg::read(UART1_BASE + UARTDMACTL), s.dmactl) << s.enable << std::hex << " 0x" << s.flags;
    }
}

TEST_F(SerialCallsTest, IntEnableAndDisableWriteTheIrqsBitOfItsNvicWord) {
    // The word offset is IRQ / 32 * 4 and the bit is IRQ % 32. UART7 is IRQ 63, the top bit of the
    // second word, and I2C2 is IRQ 68, bit 4 of the third, so the cases cover both sides of a word
    // boundary.
    const struct {
        std::uint32_t interrupt;
        std::uint32_t word;  // offset of the IRQ's word from EN0 and DIS0
        std::uint32_t bit;
    } cases[] = {
        {INT_UART0, 0, 1u << 5},  {INT_UART1, 0, 1u << 6}, {INT_UART2, 4, 1u << 1}, {INT_I2C1, 4, 1u << 5},
        {INT_UART7, 4, 1u << 31}, {INT_I2C2, 8, 1u << 4},  {INT_I2C3, 8, 1u << 5},
    };
    for (const auto& c : cases) {
        writes.clear();
        IntEnable(c.interrupt);
        IntDisable(c.interrupt);
        ASSERT_EQ(writes.size(), 2u) << c.interrupt;
        // Zeros written to the enable and disable registers have no effect, so a write of the
        // single bit leaves the other interrupts as they are.
        EXPECT_EQ(writes[0], (RegisterAccess{true, NVIC_EN0 + c.word, c.bit})) << c.interrupt;
        EXPECT_EQ(writes[1], (RegisterAccess{true, NVIC_DIS0 + c.word, c.bit})) << c.interrupt;
    }
}

TEST_F(SerialCallsTest, UartIntRegisterInstallsTheHandlerAndEnablesTheInterrupt) {
    // The two UARTs are chosen for their places in the NVIC: UART1's bit is in the first enable
    // word and UART2's, IRQ 33, is bit 1 of the second.
    UARTIntRegister(UART1_BASE, handlerOne);
    UARTIntRegister(UART2_BASE, handlerTwo);
    EXPECT_EQ(host.handler(INT_UART1), &handlerOne);
    EXPECT_EQ(host.handler(INT_UART2), &handlerTwo);
    // The whole word is compared, so no other interrupt may have been enabled on the way.
    EXPECT_EQ(reg::read(NVIC_EN0), 1u << UART1_IRQ);
    EXPECT_EQ(reg::read(NVIC_EN0 + 4), 1u << (UART2_IRQ - 32));
    writes.clear();
    UARTIntRegister(0x40014000, handlerOne);  // no UART there
    // An unknown base must not lead to an interrupt being enabled for some other module.
    EXPECT_TRUE(writes.empty());
}

// I2C.

class I2cCallsTest : public SerialCallsTest {
protected:
    // Runs until the master's command is done.
    void waitForMaster(std::uint32_t base) {
        // The polling itself moves the simulated clock, because a register read takes time, and
        // that lets the transfer progress until the busy state ends.
        while (I2CMasterBusy(base)) {}
    }
};

TEST_F(I2cCallsTest, MasterInitWorksOnEveryModule) {
    const std::uint32_t bases[] = {I2C0_BASE, I2C1_BASE, I2C2_BASE, I2C3_BASE};
    const std::uint32_t ids[] = {SYSCTL_PERIPH_I2C0, SYSCTL_PERIPH_I2C1, SYSCTL_PERIPH_I2C2, SYSCTL_PERIPH_I2C3};
    for (unsigned n = 0; n < 4; ++n) {
        SysCtlPeripheralEnable(ids[n]);
        // Odd-numbered modules get fast mode and even-numbered ones standard mode, so both speeds
        // are tried.
        I2CMasterInitExpClk(bases[n], 16'000'000, n % 2 == 1);
        EXPECT_TRUE(reg::read(bases[n] + I2CMCR) & I2CMCR_MFE) << "I2C" << n;
        // The period is clock / (20 * SCL) - 1: 16 MHz / (20 * 400 kHz) - 1 = 1 for fast mode, and
        // 16 MHz / (20 * 100 kHz) - 1 = 7 for standard mode.
        EXPECT_EQ(reg::read(bases[n] + I2CMTPR), n % 2 == 1 ? 1u : 7u) << "I2C" << n;
    }
}

TEST_F(I2cCallsTest, SlaveAddressAndDataRegisters) {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_I2C1);
    const struct {
        std::uint8_t address;
        bool receive;
        // The seven-bit address moves up one bit and the direction goes into bit 0: 0x33 with
        // receive is 0x66 | 1 = 0x67.
        std::uint32_t msa;
    } cases[] = {{0x50, false, 0xA0}, {0x50, true, 0xA1}, {0x33, true, 0x67}, {0x7F, false, 0xFE}};
    for (const auto& c : cases) {
        I2CMasterSlaveAddrSet(I2C1_BASE, c.address, c.receive);
        EXPECT_EQ(reg::read(I2C1_BASE + I2CMSA), c.msa);
    }
    I2CMasterDataPut(I2C1_BASE, 0x5C);
    EXPECT_EQ(reg::read(I2C1_BASE + I2CMDR), 0x5Cu);
    EXPECT_EQ(I2CMasterDataGet(I2C1_BASE), 0x5Cu);
}

TEST_F(I2cCallsTest, SlaveInitSetsItsAddressThenEnablesIt) {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_I2C2);
    writes.clear();
    I2CSlaveInit(I2C2_BASE, 0x3A);
    ASSERT_EQ(writes.size(), 3u);
    // The address goes in first, so the slave already has it when its function is switched on and
    // DA activates it.
    EXPECT_EQ(writes[0], (RegisterAccess{true, I2C2_BASE + I2CSOAR, 0x3A}));
    EXPECT_EQ(writes[1], (RegisterAccess{true, I2C2_BASE + I2CMCR, I2CMCR_SFE}));
    EXPECT_EQ(writes[2], (RegisterAccess{true, I2C2_BASE + I2CSCSR, I2CSCSR_DA}));
    I2CSlaveDisable(I2C2_BASE);
    // The master function was not enabled in this test, so clearing SFE leaves the whole register
    // at 0.
    EXPECT_EQ(reg::read(I2C2_BASE + I2CMCR), 0u);
}

// Master and slave of one module in loopback: a burst written, then a byte read back.
TEST_F(I2cCallsTest, AMasterTransferReachesTheModulesOwnSlave) {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_I2C1);
    I2CMasterInitExpClk(I2C1_BASE, 16'000'000, true);
    I2CSlaveInit(I2C1_BASE, 0x2C);
    // Loopback is added after both inits with setBits, which keeps the master and slave enables
    // they put in the same register.
    reg::setBits(I2C1_BASE + I2CMCR, I2CMCR_LPBK);

    I2CMasterSlaveAddrSet(I2C1_BASE, 0x2C, false);
    // The data must be in place before the control call, since the command starts the transfer at
    // once.
    I2CMasterDataPut(I2C1_BASE, 'o');
    I2CMasterControl(I2C1_BASE, I2C_MASTER_CMD_BURST_SEND_START);
    waitForMaster(I2C1_BASE);
    EXPECT_EQ(I2CMasterErr(I2C1_BASE), I2C_MASTER_ERR_NONE);
    // FBR marks the first byte after the slave's own address; the second byte below reports a
    // plain receive request.
    EXPECT_EQ(I2CSlaveStatus(I2C1_BASE), I2C_SLAVE_ACT_RREQ_FBR);
    EXPECT_EQ(I2CSlaveDataGet(I2C1_BASE), static_cast<std::uint32_t>('o'));
    I2CMasterDataPut(I2C1_BASE, 'k');
    // FINISH sends this byte and then the stop condition, which ends the burst and frees the bus
    // for the read.
    I2CMasterControl(I2C1_BASE, I2C_MASTER_CMD_BURST_SEND_FINISH);
    waitForMaster(I2C1_BASE);
    EXPECT_EQ(I2CSlaveStatus(I2C1_BASE), I2C_SLAVE_ACT_RREQ);
    EXPECT_EQ(I2CSlaveDataGet(I2C1_BASE), static_cast<std::uint32_t>('k'));

    I2CMasterSlaveAddrSet(I2C1_BASE, 0x2C, true);
    I2CMasterControl(I2C1_BASE, I2C_MASTER_CMD_SINGLE_RECEIVE);
    // The byte the master is to receive comes from the slave, so the test waits for the slave's
    // transmit request and supplies the byte before it waits for the master.
    while (I2CSlaveStatus(I2C1_BASE) != I2C_SLAVE_ACT_TREQ) {}
    I2CSlaveDataPut(I2C1_BASE, '!');
    waitForMaster(I2C1_BASE);
    EXPECT_EQ(I2CMasterDataGet(I2C1_BASE), static_cast<std::uint32_t>('!'));
    EXPECT_EQ(I2CMasterErr(I2C1_BASE), I2C_MASTER_ERR_NONE);
}

TEST_F(I2cCallsTest, MasterErrTellsTheUnacknowledgedAddress) {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_I2C0);
    I2CMasterInitExpClk(I2C0_BASE, 16'000'000, true);
    I2CMasterSlaveAddrSet(I2C0_BASE, 0x44, false);  // PB2/PB3 not routed: nobody answers
    I2CMasterControl(I2C0_BASE, I2C_MASTER_CMD_BURST_SEND_START);
    EXPECT_EQ(I2CMasterErr(I2C0_BASE), I2C_MASTER_ERR_NONE) << "busy: no error yet";
    waitForMaster(I2C0_BASE);
    EXPECT_EQ(I2CMasterErr(I2C0_BASE), I2C_MASTER_ERR_ADDR_ACK);
    // The failed start has not ended the burst, so a stop has to be issued; once it is done, the
    // error is gone too.
    I2CMasterControl(I2C0_BASE, I2C_MASTER_CMD_BURST_SEND_ERROR_STOP);
    waitForMaster(I2C0_BASE);
    EXPECT_EQ(I2CMasterErr(I2C0_BASE), I2C_MASTER_ERR_NONE);
}

}  // namespace
