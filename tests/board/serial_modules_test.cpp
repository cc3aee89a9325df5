// The serial modules on the board: each UART's and I2C module's interrupt on its NVIC input,
// UART1's flow-control lines on their pins, one I2C module's master talking to another's slave
// on nets joined by links, and the thermal sensor on I2C1's pins reached through I2C1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/regs/gpio.h"
#include "board/regs/i2c.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"
#include "sim/board/board.h"
#include "tests/peripherals/i2c/i2c_line_decoder.h"

namespace sim {
namespace {

constexpr std::uint32_t kPortBases[] = {GPIO_PORTA_BASE, GPIO_PORTB_BASE, GPIO_PORTC_BASE,
                                        GPIO_PORTD_BASE, GPIO_PORTE_BASE, GPIO_PORTF_BASE};

// Reaches the board through its bus, as firmware does.
class SerialModules {
public:
    explicit SerialModules(Board& board) : board_(board) {}

    void enable(std::uint32_t rcgc, std::uint32_t bits) {
        board_.bus.write(SYSCTL_BASE + rcgc, board_.bus.read(SYSCTL_BASE + rcgc) | bits);
        board_.clock.advanceByCycles(SysCtl::kSettleCycles);
    }
    // The pins of a port to an alternate function: AFSEL, DEN, the PCTL code, and the extras
    // (open drain, pull-ups) an I2C bus needs.
    void mux(char port, std::uint32_t pins, std::uint32_t code, std::uint32_t odr = 0, std::uint32_t pur = 0) {
        const std::uint32_t base = kPortBases[port - 'A'];
        enable(RCGCGPIO, 1u << (port - 'A'));
        std::uint32_t pctl = board_.bus.read(base + GPIOPCTL);
        for (unsigned pin = 0; pin < 8; ++pin)
            if (pins & GPIO_PIN(pin)) pctl = (pctl & ~GPIOPCTL_PMC(pin, GPIOPCTL_PMC_M)) | GPIOPCTL_PMC(pin, code);
        write(base + GPIOPCTL, pctl);
        write(base + GPIOAFSEL, board_.bus.read(base + GPIOAFSEL) | pins);
        write(base + GPIOODR, board_.bus.read(base + GPIOODR) | odr);
        write(base + GPIOPUR, board_.bus.read(base + GPIOPUR) | pur);
        write(base + GPIODEN, board_.bus.read(base + GPIODEN) | pins);
    }
    void write(std::uint32_t address, std::uint32_t value) { board_.bus.write(address, value); }
    std::uint32_t read(std::uint32_t address) { return board_.bus.read(address); }
    // Runs until the master at `base` is no longer busy, for at most a millisecond.
    void waitIdle(std::uint32_t base) {
        for (int n = 0; n < 1000 && (read(base + I2CMCS) & I2CMCS_BUSY); ++n) board_.clock.advanceBy(microseconds(1));
    }

private:
    Board& board_;
};

TEST(SerialModulesTest, EachModulesInterruptReachesItsNvicInput) {
    struct Case {
        const char* name;
        unsigned irq;
    };
    const Case uarts[] = {{"UART0", UART0_IRQ}, {"UART1", UART1_IRQ}, {"UART2", UART2_IRQ}, {"UART3", UART3_IRQ},
                          {"UART4", UART4_IRQ}, {"UART5", UART5_IRQ}, {"UART6", UART6_IRQ}, {"UART7", UART7_IRQ}};
    for (const Case& c : uarts) {
        Board board;
        Uart& uart = board.chip.block<Uart>(c.name);
        uart.write(UARTCTL, UARTCTL_UARTEN | UARTCTL_RXE);
        uart.write(UARTIM, UARTINT_RX);
        uart.receive('x');
        EXPECT_TRUE(board.scs.interruptLine(c.irq)) << c.name;
        EXPECT_EQ(board.scs.interruptLine(UART0_IRQ), c.irq == UART0_IRQ) << c.name;
    }
    const Case i2cs[] = {{"I2C0", I2C0_IRQ}, {"I2C1", I2C1_IRQ}, {"I2C2", I2C2_IRQ}, {"I2C3", I2C3_IRQ}};
    for (const Case& c : i2cs) {
        Board board;
        I2cMaster& module = board.chip.block<I2cMaster>(c.name);
        module.write(I2CMCR, I2CMCR_MFE);
        module.write(I2CMIMR, I2CMINT_IM);
        module.write(I2CMCS, 0x07);  // to nobody: the pins are not routed
        board.clock.advanceBy(milliseconds(1));
        EXPECT_TRUE(board.scs.interruptLine(c.irq)) << c.name;
        EXPECT_EQ(board.scs.interruptLine(I2C3_IRQ), c.irq == I2C3_IRQ) << c.name;
    }
}

// Each module answers only behind its clock gate, once the clock has settled.
TEST(SerialModulesTest, EachModuleAnswersOnlyOnceItsClockHasSettled) {
    struct Case {
        const char* name;
        std::uint32_t rcgc, bit, address, reset;
    };
    const Case cases[] = {
        {"UART1", RCGCUART, 1u << 1, UART1_BASE + UARTCTL, UARTCTL_RESET},
        {"UART2", RCGCUART, 1u << 2, UART2_BASE + UARTCTL, UARTCTL_RESET},
        {"UART3", RCGCUART, 1u << 3, UART3_BASE + UARTFR, UARTFR_TXFE | UARTFR_RXFE},
        {"UART4", RCGCUART, 1u << 4, UART4_BASE + UARTIFLS, UARTIFLS_RESET},
        {"UART5", RCGCUART, 1u << 5, UART5_BASE + UARTCTL, UARTCTL_RESET},
        {"UART6", RCGCUART, 1u << 6, UART6_BASE + UARTCTL, UARTCTL_RESET},
        {"UART7", RCGCUART, 1u << 7, UART7_BASE + UARTCTL, UARTCTL_RESET},
        {"I2C0", RCGCI2C, 1u << 0, I2C0_BASE + I2CMCS, I2CMCS_RESET},
        {"I2C1", RCGCI2C, 1u << 1, I2C1_BASE + I2CMTPR, I2CMTPR_RESET},
        {"I2C2", RCGCI2C, 1u << 2, I2C2_BASE + I2CMCS, I2CMCS_RESET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board;
        board.bus.read(c.address);
        ASSERT_EQ(board.bus.faults().size(), 1u) << "unclocked";
        board.bus.write(SYSCTL_BASE + c.rcgc, c.bit);
        board.clock.advanceByCycles(SysCtl::kSettleCycles - 1);
        board.bus.read(c.address);
        EXPECT_EQ(board.bus.faults().size(), 2u) << "not settled yet";
        board.clock.advanceByCycles(1);
        EXPECT_EQ(board.bus.read(c.address), c.reset);
        EXPECT_EQ(board.bus.faults().size(), 2u);
        EXPECT_TRUE(board.bus.unmodelled.entries().empty()) << "served by its model";
    }
}

// Every transmit pin a UART has idles high once it carries the UART.
TEST(SerialModulesTest, EachUartsTransmitPinIdlesHighOnceMuxed) {
    struct Case {
        const char* name;
        char port;
        unsigned pin;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"U1TX on PB1", 'B', 1, GPIOPCTL_PB1_U1TX}, {"U1TX on PC5", 'C', 5, GPIOPCTL_PC5_U1TX},
        {"U2TX on PD7", 'D', 7, GPIOPCTL_PD7_U2TX}, {"U3TX on PC7", 'C', 7, GPIOPCTL_PC7_U3TX},
        {"U4TX on PC5", 'C', 5, GPIOPCTL_PC5_U4TX}, {"U5TX on PE5", 'E', 5, GPIOPCTL_PE5_U5TX},
        {"U6TX on PD5", 'D', 5, GPIOPCTL_PD5_U6TX}, {"U7TX on PE1", 'E', 1, GPIOPCTL_PE1_U7TX},
    };
    for (const Case& c : cases) {
        Board board;
        SerialModules modules(board);
        if (c.port == 'D' && c.pin == 7) {  // PD7 is behind the commit lock
            modules.enable(RCGCGPIO, 1u << 3);
            modules.write(GPIO_PORTD_BASE + GPIOLOCK, GPIO_LOCK_KEY);
            modules.write(GPIO_PORTD_BASE + GPIOCR, GPIO_PIN(7));
        }
        modules.mux(c.port, GPIO_PIN(c.pin), c.code);
        EXPECT_EQ(board.net({c.port, static_cast<std::uint8_t>(c.pin)}).level(), Level::High) << c.name;
        EXPECT_EQ(board.gpio(c.port).pinFunction(c.pin), std::string(c.name).substr(0, 4)) << c.name;
    }
}

TEST(SerialModulesTest, Uart1sFlowControlLinesAreItsPins) {
    Board board;
    SerialModules modules(board);
    modules.enable(RCGCUART, 1u << 1);
    modules.mux('C', GPIO_PIN(4) | GPIO_PIN(5), GPIOPCTL_PC4_U1RTS);  // U1RTS on PC4, U1CTS on PC5
    Net& rts = board.net({'C', 4});
    Net& cts = board.net({'C', 5});
    const Net::Party modem = cts.attach("modem's RTS");
    EXPECT_EQ(rts.level(), Level::High) << "RTS not asserted";
    modules.write(UART1_BASE + UARTCTL, UARTCTL_RESET | UARTCTL_UARTEN | UARTCTL_RTS);
    EXPECT_EQ(rts.level(), Level::Low) << "RTS asserted drives the pin low";

    // A pin nobody drives reads low, as the port reads it: U1CTS asserted.
    EXPECT_TRUE(modules.read(UART1_BASE + UARTFR) & UARTFR_CTS);
    cts.set(modem, Drive::High);
    EXPECT_EQ(modules.read(UART1_BASE + UARTFR) & UARTFR_CTS, 0u);
    cts.set(modem, Drive::Low);
    EXPECT_TRUE(modules.read(UART1_BASE + UARTFR) & UARTFR_CTS);
    cts.set(modem, Drive::High);
    EXPECT_EQ(modules.read(UART1_BASE + UARTFR) & UARTFR_CTS, 0u);

    // The input follows the pin's function: given to another function, PC5 no longer reaches U1CTS.
    cts.set(modem, Drive::Low);
    EXPECT_TRUE(modules.read(UART1_BASE + UARTFR) & UARTFR_CTS);
    modules.write(GPIO_PORTC_BASE + GPIOAFSEL, GPIO_PIN(4));
    EXPECT_EQ(modules.read(UART1_BASE + UARTFR) & UARTFR_CTS, 0u);
}

// I2C1's master and I2C0's slave on the same two nets: PA6/PA7 joined to PB2/PB3.
TEST(SerialModulesTest, OneModulesMasterTalksToAnothersSlaveOnSharedNets) {
    Wiring wiring = boardWiring();
    wiring.links.push_back({"SCL cable", {'A', 6}, {'B', 2}});
    wiring.links.push_back({"SDA cable", {'A', 7}, {'B', 3}});
    Board board(wiring);
    SerialModules modules(board);
    modules.enable(RCGCI2C, (1u << 0) | (1u << 1));
    modules.mux('A', GPIO_PIN(6) | GPIO_PIN(7), GPIOPCTL_PA6_I2C1SCL, GPIO_PIN(7), GPIO_PIN(6) | GPIO_PIN(7));
    modules.mux('B', GPIO_PIN(2) | GPIO_PIN(3), GPIOPCTL_PB2_I2C0SCL, GPIO_PIN(3));
    constexpr std::uint8_t kSlave = 0x2A;
    modules.write(I2C0_BASE + I2CMCR, I2CMCR_SFE);
    modules.write(I2C0_BASE + I2CSOAR, kSlave);
    modules.write(I2C0_BASE + I2CSCSR, I2CSCSR_DA);
    modules.write(I2C1_BASE + I2CMCR, I2CMCR_MFE);
    modules.write(I2C1_BASE + I2CMTPR, 1);
    test::I2cLineDecoder pins(board.net({'A', 6}), board.net({'A', 7}));

    // Two bytes written: the second waits while the slave holds the clock for the first.
    modules.write(I2C1_BASE + I2CMSA, kSlave << 1);
    modules.write(I2C1_BASE + I2CMDR, 'h');
    modules.write(I2C1_BASE + I2CMCS, 0x03);
    modules.waitIdle(I2C1_BASE);
    EXPECT_EQ(modules.read(I2C1_BASE + I2CMCS) & I2CMCS_ERROR, 0u);
    EXPECT_EQ(board.net({'A', 6}).level(), Level::Low) << "I2C0 stretches the clock on PB2, and so on PA6";
    modules.write(I2C1_BASE + I2CMDR, 'i');
    modules.write(I2C1_BASE + I2CMCS, 0x05);
    board.clock.advanceBy(milliseconds(1));
    EXPECT_TRUE(modules.read(I2C1_BASE + I2CMCS) & I2CMCS_BUSY);
    EXPECT_EQ(board.net({'A', 6}).drivers(), "PB2 low") << "I2C1 lets go of SCL and waits for I2C0's slave";
    EXPECT_EQ(modules.read(I2C0_BASE + I2CSCSR), I2CSCSR_RREQ | I2CSCSR_FBR);
    EXPECT_EQ(modules.read(I2C0_BASE + I2CSDR), static_cast<std::uint32_t>('h'));
    modules.waitIdle(I2C1_BASE);
    EXPECT_EQ(modules.read(I2C1_BASE + I2CMCS), I2CMCS_IDLE);
    EXPECT_EQ(modules.read(I2C0_BASE + I2CSCSR), I2CSCSR_RREQ);
    EXPECT_EQ(modules.read(I2C0_BASE + I2CSDR), static_cast<std::uint32_t>('i'));
    EXPECT_EQ(modules.read(I2C0_BASE + I2CSRIS), I2CSINT_START | I2CSINT_DATA | I2CSINT_STOP);

    // A byte read back, which I2C0's firmware gives while its slave holds the clock.
    modules.write(I2C1_BASE + I2CMSA, kSlave << 1 | I2CMSA_RS);
    modules.write(I2C1_BASE + I2CMCS, 0x07);
    board.clock.advanceBy(milliseconds(1));
    EXPECT_EQ(modules.read(I2C0_BASE + I2CSCSR), I2CSCSR_TREQ);
    modules.write(I2C0_BASE + I2CSDR, '!');
    modules.waitIdle(I2C1_BASE);
    EXPECT_EQ(modules.read(I2C1_BASE + I2CMDR), static_cast<std::uint32_t>('!'));
    EXPECT_EQ(pins.events, (std::vector<std::string>{"S", "54 A", "68 A", "69 A", "P", "S", "55 A", "21 N", "P"}));
}

// The board's sensor moved to PA6/PA7 answers I2C1's master, and no longer I2C3's.
TEST(SerialModulesTest, TheThermalSensorOnI2c1sPinsAnswersI2c1) {
    Wiring wiring = boardWiring();
    for (Part& part : wiring.parts)
        if (part.name == "sensor")
            part.wires = {{"scl", {'A', 6}, GPIOPCTL_PA6_I2C1SCL, true}, {"sda", {'A', 7}, GPIOPCTL_PA7_I2C1SDA, true}};
    Board board(wiring);
    SerialModules modules(board);
    modules.enable(RCGCI2C, (1u << 1) | (1u << 3));
    modules.mux('A', GPIO_PIN(6) | GPIO_PIN(7), GPIOPCTL_PA6_I2C1SCL, GPIO_PIN(7));
    // Nothing pulls I2C3's lines up now but the chip's own pull-ups.
    modules.mux('D', GPIO_PIN(0) | GPIO_PIN(1), GPIOPCTL_PD0_I2C3SCL, GPIO_PIN(1), GPIO_PIN(0) | GPIO_PIN(1));
    // The control register 0x800D, high byte first.
    const auto readControl = [&](std::uint32_t base) {
        modules.write(base + I2CMCR, I2CMCR_MFE);
        modules.write(base + I2CMTPR, 1);
        const std::uint32_t steps[][3] = {
            {0x33 << 1, 0x80, 0x03}, {0x33 << 1, 0x0D, 0x01}, {0x33 << 1 | 1, 0, 0x0B}, {0x33 << 1 | 1, 0, 0x05}};
        std::uint32_t word = 0;
        for (const auto& s : steps) {
            modules.write(base + I2CMSA, s[0]);
            modules.write(base + I2CMDR, s[1]);
            modules.write(base + I2CMCS, s[2]);
            modules.waitIdle(base);
            if (modules.read(base + I2CMCS) & I2CMCS_ERROR) {
                modules.write(base + I2CMCS, I2CMCS_STOP);
                modules.waitIdle(base);
                return std::optional<std::uint32_t>{};
            }
            if (s[2] == 0x0B || s[2] == 0x05) word = word << 8 | modules.read(base + I2CMDR);
        }
        return std::optional<std::uint32_t>{word};
    };
    EXPECT_EQ(readControl(I2C1_BASE), std::optional<std::uint32_t>{0x1901});
    EXPECT_EQ(readControl(I2C3_BASE), std::nullopt);
}

}  // namespace
}  // namespace sim
