// The driver-library calls on the board model: what each leaves in the registers, in which order
// it touches them, and that the UART then really runs at the line rate asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"
#include "platform/gpio.h"
#include "platform/sysctl.h"
#include "platform/uart.h"
#include "sim/host/host_board.h"

namespace {

using sim::RegisterAccess;

class DriverCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        watch = host.registerAccessed.subscribe([this](const RegisterAccess& a) { accesses.push_back(a); });
    }

    // Index of the first access matching, from `from` on; accesses.size() when none does.
    std::size_t find(bool write, std::uint32_t address, std::size_t from = 0) const {
        for (std::size_t n = from; n < accesses.size(); ++n)
            if (accesses[n].write == write && accesses[n].address == address) return n;
        return accesses.size();
    }

    void enableUart() {
        SysCtlPeripheralEnable(SYSCTL_PERIPH_UART0);
        SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOA);
        accesses.clear();
    }

    sim::HostBoard host;
    sim::Subscription watch;
    std::vector<RegisterAccess> accesses;
};

TEST_F(DriverCallsTest, PeripheralEnableSetsTheGateAndWaitsForReady) {
    const struct {
        std::uint32_t id;
        std::uint32_t rcgc;
        std::uint32_t pr;
        std::uint32_t bit;
    } cases[] = {
        {SYSCTL_PERIPH_UART0, RCGCUART, PRUART, 1u << 0}, {SYSCTL_PERIPH_GPIOA, RCGCGPIO, PRGPIO, 1u << 0},
        {SYSCTL_PERIPH_GPIOF, RCGCGPIO, PRGPIO, 1u << 5}, {SYSCTL_PERIPH_I2C3, RCGCI2C, PRI2C, 1u << 3},
        {SYSCTL_PERIPH_UDMA, RCGCDMA, PRDMA, 1u << 0},    {SYSCTL_PERIPH_EEPROM0, RCGCEEPROM, PREEPROM, 1u << 0},
    };
    for (const auto& c : cases) {
        accesses.clear();
        SysCtlPeripheralEnable(c.id);
        EXPECT_TRUE(reg::read(SYSCTL_BASE + c.rcgc) & c.bit) << std::hex << c.id;
        const std::size_t gate = find(true, SYSCTL_BASE + c.rcgc);
        ASSERT_LT(gate, accesses.size()) << std::hex << c.id;
        // The call returns only after a ready read showed the bit, and reads nothing after it.
        const std::size_t lastAccess = accesses.size() - 2;  // the test's own read above is the last
        EXPECT_GT(lastAccess, gate);
        EXPECT_EQ(accesses[lastAccess].address, SYSCTL_BASE + c.pr) << std::hex << c.id;
        EXPECT_TRUE(accesses[lastAccess].value & c.bit) << std::hex << c.id;
    }
}

TEST_F(DriverCallsTest, PeripheralEnableKeepsOtherGatesAndIgnoresUnknownKinds) {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOF);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOA);
    EXPECT_EQ(reg::read(SYSCTL_BASE + RCGCGPIO), 0x21u);
    accesses.clear();
    SysCtlPeripheralEnable(0xF0003000);  // a kind this layer has no gate for
    SysCtlPeripheralEnable(0xF00008FF);  // an instance past the register's 32 bits
    EXPECT_TRUE(accesses.empty());
}

TEST_F(DriverCallsTest, ClockGetFollowsTheClockConfiguration) {
    EXPECT_EQ(SysCtlClockGet(), 16'000'000u);
    // Main oscillator with its 16 MHz crystal through the PLL, divided by 5.
    reg::write(SYSCTL_BASE + RCC,
               (RCC_RESET & ~(RCC_OSCSRC_MASK | RCC_XTAL_MASK | RCC_BYPASS | RCC_PWRDN | RCC_SYSDIV_MASK)) |
                   0x15u << RCC_XTAL_SHIFT | RCC_USESYSDIV | 4u << RCC_SYSDIV_SHIFT);
    EXPECT_EQ(SysCtlClockGet(), 40'000'000u);
}

// The datasheet's order: the main oscillator powered up before it is used, the PLL bypassed and the
// divider unused while the source and divider change, the lock waited for before the PLL is used.
TEST_F(DriverCallsTest, ClockSetBypassesThePllUntilItHasLocked) {
    const std::uint32_t rcc = SYSCTL_BASE + RCC, rcc2 = SYSCTL_BASE + RCC2, ris = SYSCTL_BASE + RIS;
    SysCtlClockSet(SYSCTL_SYSDIV_2_5 | SYSCTL_USE_PLL | SYSCTL_OSC_MAIN | SYSCTL_XTAL_16MHZ);
    EXPECT_EQ(host.board.sysctl.systemClock().hz, 80'000'000u);
    EXPECT_EQ(SysCtlClockGet(), 80'000'000u);

    const std::size_t moscOn = find(true, rcc);
    ASSERT_LT(moscOn, accesses.size());
    EXPECT_EQ(accesses[moscOn].value & RCC_MOSCDIS, 0u);
    std::size_t powered = moscOn;
    while (powered < accesses.size() && !(accesses[powered].address == ris && !accesses[powered].write &&
                                          (accesses[powered].value & SYSCTL_INT_MOSCPUP)))
        ++powered;
    ASSERT_LT(powered, accesses.size()) << "waited for the main oscillator";
    const std::size_t bypass = find(true, rcc2, powered);
    ASSERT_LT(bypass, accesses.size());
    EXPECT_TRUE(accesses[bypass].value & RCC2_USERCC2);
    EXPECT_TRUE(accesses[bypass].value & RCC2_BYPASS2);
    // Every RCC2 write from the bypass to the last keeps BYPASS2; the last clears it after the lock.
    std::size_t last = bypass, locked = accesses.size();
    for (std::size_t n = bypass; n < accesses.size(); ++n) {
        const RegisterAccess& a = accesses[n];
        if (a.write && a.address == rcc2) last = n;
        if (!a.write && a.address == ris && (a.value & SYSCTL_INT_PLLL) && locked == accesses.size()) locked = n;
    }
    for (std::size_t n = bypass; n < last; ++n)
        if (accesses[n].write && accesses[n].address == rcc2) EXPECT_TRUE(accesses[n].value & RCC2_BYPASS2) << n;
    EXPECT_LT(locked, last) << "the lock read before the PLL is used";
    EXPECT_EQ(accesses[last].value & RCC2_BYPASS2, 0u);
    EXPECT_EQ(accesses[last].value & (RCC2_DIV400 | RCC2_SYSDIV2_MASK | RCC2_SYSDIV2LSB),
              RCC2_DIV400 | 2u << RCC2_SYSDIV2_SHIFT);
}

TEST_F(DriverCallsTest, ClockSetWithTheOscillatorLeavesThePllOffAndCanStopTheMainOscillator) {
    SysCtlClockSet(SYSCTL_SYSDIV_2_5 | SYSCTL_USE_PLL | SYSCTL_OSC_MAIN | SYSCTL_XTAL_16MHZ);
    accesses.clear();
    SysCtlClockSet(SYSCTL_SYSDIV_8 | SYSCTL_USE_OSC | SYSCTL_OSC_INT | SYSCTL_MAIN_OSC_DIS);
    EXPECT_EQ(SysCtlClockGet(), 2'000'000u);
    EXPECT_EQ(host.board.sysctl.systemClock().hz, 2'000'000u);
    EXPECT_FALSE(host.board.sysctl.pllLocked());
    EXPECT_FALSE(host.board.sysctl.moscRunning());
    EXPECT_EQ(find(false, SYSCTL_BASE + RIS), accesses.size()) << "nothing to wait for";
}

TEST_F(DriverCallsTest, DelayTakesThreeClocksAPass) {
    for (const std::uint32_t count : {0u, 1u, 1000u}) {
        const sim::Cycles start = host.board.clock.cycles();
        SysCtlDelay(count);
        EXPECT_EQ(host.board.clock.cycles() - start, 3u * count) << count;
    }
}

TEST_F(DriverCallsTest, PinConfigureSelectsTheFunctionInOneField) {
    const struct {
        std::uint32_t config;
        std::uint32_t base;
        std::uint32_t id;
        std::uint32_t before;
        std::uint32_t after;
    } cases[] = {
        {GPIO_PA0_U0RX, GPIO_PORTA_BASE, SYSCTL_PERIPH_GPIOA, 0x33333366, 0x33333361},
        {GPIO_PA1_U0TX, GPIO_PORTA_BASE, SYSCTL_PERIPH_GPIOA, 0x33333366, 0x33333316},
        {GPIO_PD0_I2C3SCL, GPIO_PORTD_BASE, SYSCTL_PERIPH_GPIOD, 0, 0x00000003},
        {GPIO_PD1_I2C3SDA, GPIO_PORTD_BASE, SYSCTL_PERIPH_GPIOD, 0x00000003, 0x00000033},
    };
    for (const auto& c : cases) {
        SysCtlPeripheralEnable(c.id);
        reg::write(c.base + GPIOPCTL, c.before);
        GPIOPinConfigure(c.config);
        EXPECT_EQ(reg::read(c.base + GPIOPCTL), c.after) << std::hex << c.config;
    }
}

TEST_F(DriverCallsTest, PinTypeUartHandsOnlyThosePinsToTheirFunction) {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOA);
    reg::write(GPIO_PORTA_BASE + GPIOAFSEL, 0x80);
    reg::write(GPIO_PORTA_BASE + GPIODEN, 0x40);
    GPIOPinTypeUART(GPIO_PORTA_BASE, GPIO_PIN_0 | GPIO_PIN_1);
    EXPECT_EQ(reg::read(GPIO_PORTA_BASE + GPIOAFSEL), 0x83u);
    EXPECT_EQ(reg::read(GPIO_PORTA_BASE + GPIODEN), 0x43u);
    // Pad settings that would disturb the line are cleared on those pins only (one register at a
    // time: a pull-up and a pull-down exclude each other).
    for (const std::uint32_t r : {GPIOODR, GPIOPUR, GPIOPDR, GPIOAMSEL}) {
        reg::write(GPIO_PORTA_BASE + r, 0xFF);
        GPIOPinTypeUART(GPIO_PORTA_BASE, GPIO_PIN_0 | GPIO_PIN_1);
        EXPECT_EQ(reg::read(GPIO_PORTA_BASE + r), 0xFCu) << std::hex << r;
        reg::write(GPIO_PORTA_BASE + r, 0);
    }
}

TEST_F(DriverCallsTest, ConfigSetComputesTheDivisorsFromClockAndBaud) {
    enableUart();
    const struct {
        std::uint32_t clock;
        std::uint32_t baud;
        std::uint32_t ibrd;
        std::uint32_t fbrd;
        bool hse;
    } cases[] = {
        {16'000'000, 115200, 8, 44, false}, {80'000'000, 115200, 43, 26, false},  {50'000'000, 115200, 27, 8, false},
        {16'000'000, 9600, 104, 11, false}, {16'000'000, 1'000'000, 1, 0, false}, {16'000'000, 1'500'000, 1, 21, true},
    };
    for (const auto& c : cases) {
        UARTConfigSetExpClk(UART0_BASE, c.clock, c.baud, UART_CONFIG_WLEN_8 | UART_CONFIG_STOP_ONE);
        EXPECT_EQ(reg::read(UART0_BASE + UARTIBRD), c.ibrd) << c.clock << " Hz, " << c.baud << " baud";
        EXPECT_EQ(reg::read(UART0_BASE + UARTFBRD), c.fbrd) << c.clock << " Hz, " << c.baud << " baud";
        EXPECT_EQ((reg::read(UART0_BASE + UARTCTL) & UARTCTL_HSE) != 0, c.hse) << c.baud << " baud";
    }
}

TEST_F(DriverCallsTest, ConfigSetDisablesFirstLatchesTheLineAndEnablesLast) {
    enableUart();
    UARTConfigSetExpClk(UART0_BASE, 16'000'000, 115200,
                        UART_CONFIG_WLEN_8 | UART_CONFIG_STOP_ONE | UART_CONFIG_PAR_NONE);
    const std::uint32_t ctl = UART0_BASE + UARTCTL;
    const std::size_t disable = find(true, ctl);
    const std::size_t ibrd = find(true, UART0_BASE + UARTIBRD);
    const std::size_t fbrd = find(true, UART0_BASE + UARTFBRD);
    const std::size_t lcrh = find(true, UART0_BASE + UARTLCRH, fbrd);
    ASSERT_LT(lcrh, accesses.size());
    EXPECT_EQ(accesses[disable].value & UARTCTL_UARTEN, 0u);
    EXPECT_LT(disable, ibrd);
    EXPECT_LT(ibrd, lcrh);
    EXPECT_EQ(accesses[lcrh].value, UARTLCRH_WLEN_8 | UARTLCRH_FEN);
    EXPECT_EQ(accesses.back().address, ctl);
    EXPECT_EQ(accesses.back().value & (UARTCTL_UARTEN | UARTCTL_TXE | UARTCTL_RXE),
              UARTCTL_UARTEN | UARTCTL_TXE | UARTCTL_RXE);
    // 10 bits of 16 x 8.6875 clocks each.
    EXPECT_EQ(host.board.uart0.frameTicks(), 1390u);
}

TEST_F(DriverCallsTest, CharactersGoOutAndComeInThroughTheFifos) {
    enableUart();
    UARTConfigSetExpClk(UART0_BASE, 16'000'000, 115200, UART_CONFIG_WLEN_8);
    std::string line;
    const sim::Subscription sent =
        host.board.uart0.transmitted.subscribe([&](sim::Time, std::uint8_t b) { line.push_back(char(b)); });
    // More than the transmit FIFO holds: the put waits for room instead of losing bytes.
    const std::string text = "the quick brown fox jumps";
    for (const char c : text) UARTCharPut(UART0_BASE, static_cast<unsigned char>(c));
    host.board.clock.advanceByCycles(host.board.uart0.frameTicks() * (text.size() + 1));
    EXPECT_EQ(line, text);

    EXPECT_FALSE(UARTCharsAvail(UART0_BASE));
    host.board.uart0.receive('a');
    host.board.uart0.receive(0xF3);
    EXPECT_TRUE(UARTCharsAvail(UART0_BASE));
    EXPECT_EQ(UARTCharGet(UART0_BASE), 'a');
    EXPECT_EQ(UARTCharGet(UART0_BASE), 0xF3);
    EXPECT_FALSE(UARTCharsAvail(UART0_BASE));
    // A byte lost to a full FIFO flags the next one read with the overrun bit.
    for (int n = 0; n <= 16; ++n) host.board.uart0.receive(static_cast<std::uint8_t>('A' + n));
    const std::int32_t first = UARTCharGet(UART0_BASE);
    EXPECT_EQ(first & UARTDR_DATA, 'A');
    EXPECT_TRUE(first & UARTDR_OE);
}

}  // namespace
