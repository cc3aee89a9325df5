// The SSI calls of our driver library on the board model: the register sequence of the set-up
// and the divisors it picks, data in and out through the FIFOs, the interrupt, uDMA and clock
// source calls, the pin calls, and the board's flash read through SSI0.
#include <gtest/gtest.h>

#include <vector>

#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/ssi.h"
#include "board/regs/sysctl.h"
#include "platform/gpio.h"
#include "platform/ssi.h"
#include "platform/sysctl.h"
#include "sim/board/board_file.h"
#include "sim/host/host_board.h"
#include "sim/peripherals/ssi/ssi.h"

namespace {

using sim::RegisterAccess;

// The board with the LCD, the flash and the 74HC595 on SSI0's lines.
sim::Wiring ssi0PartsBoard() { return sim::loadBoardFile(std::string(BOARDS_DIR) + "/ssi0-parts.json"); }

// The fixture runs the SSI calls on a board loaded from a wiring file that has parts on SSI0's
// lines. Calls under test go through the driver to the registers, and the log shows the accesses
// in order, while ssi0 gives a direct view of the model for what registers do not tell. SSI0 is
// already enabled and the log empty when a test body starts; pins and SSI settings are left to
// each test.
class SsiCallsTest : public ::testing::Test {
protected:
    SsiCallsTest() : host(ssi0PartsBoard()) {}

    void SetUp() override {
        watch = host.registerAccessed.subscribe([this](const RegisterAccess& a) { accesses.push_back(a); });
        SysCtlPeripheralEnable(SYSCTL_PERIPH_SSI0);
        accesses.clear();
    }
    // All addresses are included, so comparing this list also proves that the call wrote nothing
    // else.
    std::vector<RegisterAccess> writes() const {
        std::vector<RegisterAccess> w;
        for (const RegisterAccess& a : accesses)
            if (a.write) w.push_back(a);
        return w;
    }

    sim::HostBoard host;
    // The initializer uses host, so this member has to stay declared after it: members are
    // initialized in declaration order.
    sim::Ssi& ssi0 = host.board.chip.block<sim::Ssi>("SSI0");
    sim::Subscription watch;
    std::vector<RegisterAccess> accesses;
};

TEST_F(SsiCallsTest, PeripheralEnableGatesEachModule) {
    // SSI0 is left out because SetUp has already enabled it.
    for (const std::uint32_t n : {1u, 2u, 3u}) {
        SysCtlPeripheralEnable(SYSCTL_PERIPH_SSI0 + n);
        EXPECT_TRUE(reg::read(SYSCTL_BASE + RCGCSSI) & (1u << n));
        EXPECT_TRUE(reg::read(SYSCTL_BASE + PRSSI) & (1u << n));
    }
}

// One row of the configuration test: the arguments of SSIConfigSetExpClk first, then the three
// register values expected from them.
struct ConfigCase {
    const char* name;
    std::uint32_t clock, protocol, mode, rate, width;
    // In cr0 the serial clock rate is in the high byte, the clock phase and polarity in bits 7 and
    // 6, the frame format in bits 5:4 and the width minus one in bits 3:0. Mode 3 with 16 bits
    // therefore ends in 0xCF.
    std::uint32_t cpsr, cr0, cr1;
};

// GoogleTest finds this overload by the argument's type and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }

class SsiConfig : public SsiCallsTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(SsiConfig, DisablesThenWritesTheModePrescalerAndControlInOrder) {
    const ConfigCase& c = GetParam();
    // The module starts out enabled, so the first write expected below proves that the call turns
    // it off before it changes anything.
    reg::write(SSI0_BASE + SSICR1, SSICR1_SSE);
    accesses.clear();
    SSIConfigSetExpClk(SSI0_BASE, c.clock, c.protocol, c.mode, c.rate, c.width);
    const std::vector<RegisterAccess> w = writes();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0], (RegisterAccess{true, SSI0_BASE + SSICR1, 0})) << "SSE cleared first, MS kept";
    // None of the expected values includes SSE, so the module stays off after the configuration
    // until SSIEnable is called.
    EXPECT_EQ(w[1], (RegisterAccess{true, SSI0_BASE + SSICR1, c.cr1}));
    EXPECT_EQ(w[2], (RegisterAccess{true, SSI0_BASE + SSICPSR, c.cpsr}));
    EXPECT_EQ(w[3], (RegisterAccess{true, SSI0_BASE + SSICR0, c.cr0}));
    // The divisors, CPSDVSR x (1 + SCR) module clocks a bit, never give more than was asked.
    const double rate = c.clock / ssi0.bitCycles();
    EXPECT_LE(rate, std::max<double>(c.rate, c.clock / 2.0));
}

// The bit rate is clock / (CPSDVSR * (1 + SCR)), with the smallest even prescaler that lets SCR
// fit in 8 bits. For 3 MHz from 16 MHz, 2 * 3 = 6 clocks give 2.67 MHz, as 2 * 2 would be too
// fast. For 10 kHz, 1600 clocks are needed: prescalers 2, 4 and 6 leave more than 256 for SCR + 1,
// while 8 leaves 200, so SCR is 199 = 0xC7. A request for 100 Hz ends at the largest divisors, 254
// * 256, about 246 Hz.
INSTANTIATE_TEST_SUITE_P(
    Cases, SsiConfig,
    ::testing::Values(
        ConfigCase{"Exact4MHz", 16'000'000, SSI_FRF_MOTO_MODE_0, SSI_MODE_MASTER, 4'000'000, 8, 2, 0x0107, 0},
        ConfigCase{"ThreeMHzRoundsDown", 16'000'000, SSI_FRF_MOTO_MODE_0, SSI_MODE_MASTER, 3'000'000, 8, 2, 0x0207, 0},
        ConfigCase{"Mode3Sixteen", 80'000'000, SSI_FRF_MOTO_MODE_3, SSI_MODE_MASTER, 1'000'000, 16, 2, 0x27CF, 0},
        ConfigCase{"Mode1", 16'000'000, SSI_FRF_MOTO_MODE_1, SSI_MODE_MASTER, 8'000'000, 4, 2, 0x0083, 0},
        ConfigCase{"Mode2", 16'000'000, SSI_FRF_MOTO_MODE_2, SSI_MODE_MASTER, 8'000'000, 12, 2, 0x004B, 0},
        ConfigCase{"SlowNeedsAPrescale", 16'000'000, SSI_FRF_MOTO_MODE_0, SSI_MODE_MASTER, 10'000, 8, 8, 0xC707, 0},
        ConfigCase{"SlowerThanTheDividersGo", 16'000'000, SSI_FRF_MOTO_MODE_0, SSI_MODE_MASTER, 100, 8, 254, 0xFF07, 0},
        ConfigCase{"FasterThanHalfTheClock", 16'000'000, SSI_FRF_MOTO_MODE_0, SSI_MODE_MASTER, 16'000'000, 8, 2, 0x0007,
                   0},
        ConfigCase{"TiSlave", 16'000'000, SSI_FRF_TI, SSI_MODE_SLAVE, 1'000'000, 16, 2, 0x071F, SSICR1_MS},
        ConfigCase{"SlaveOutputDisabled", 50'000'000, SSI_FRF_MOTO_MODE_0, SSI_MODE_SLAVE_OD, 7'000'000, 8, 2, 0x0307,
                   SSICR1_MS | SSICR1_SOD}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SsiCallsTest, WordsGoOutAndComeBackThroughTheFifos) {
    // Ten-bit words let the test use values above 0xFF, so a path that kept only the low byte
    // would be caught.
    SSIConfigSetExpClk(SSI0_BASE, 16'000'000, SSI_FRF_MOTO_MODE_0, SSI_MODE_MASTER, 1'000'000, 10);
    reg::setBits(SSI0_BASE + SSICR1, SSICR1_LBM);
    // Disabled, the FIFO fills and a non-blocking put then refuses.
    for (std::uint32_t n = 0; n < 8; ++n) EXPECT_EQ(SSIDataPutNonBlocking(SSI0_BASE, 0x300 + n), 1);
    // The transmit FIFO has eight places. The refused 0x3FF must not turn up among the words
    // received later.
    EXPECT_EQ(SSIDataPutNonBlocking(SSI0_BASE, 0x3FF), 0);
    // Words waiting in the FIFO count as busy even while the module is disabled.
    EXPECT_TRUE(SSIBusy(SSI0_BASE));
    std::uint32_t word = 0;
    EXPECT_EQ(SSIDataGetNonBlocking(SSI0_BASE, &word), 0);
    // From here the queued words are shifted out and loopback returns them to the receive FIFO.
    SSIEnable(SSI0_BASE);
    // A blocking put waits for room, a blocking get for a word.
    SSIDataPut(SSI0_BASE, 0x2AA);
    std::vector<std::uint32_t> got;
    // Nine words are sent in all; the loop takes the first eight and leaves 0x2AA for the
    // non-blocking get.
    for (int n = 0; n < 8; ++n) {
        SSIDataGet(SSI0_BASE, &word);
        got.push_back(word);
    }
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0x300, 0x301, 0x302, 0x303, 0x304, 0x305, 0x306, 0x307}));
    // The last word is in the receive FIFO once the module is idle, so the single attempt that
    // follows must find it.
    while (SSIBusy(SSI0_BASE)) {}
    ASSERT_EQ(SSIDataGetNonBlocking(SSI0_BASE, &word), 1);
    EXPECT_EQ(word, 0x2AAu);
    SSIDisable(SSI0_BASE);
    EXPECT_FALSE(reg::read(SSI0_BASE + SSICR1) & SSICR1_SSE);
}

TEST_F(SsiCallsTest, InterruptUdmaAndClockSourceCalls) {
    SSIIntEnable(SSI0_BASE, SSI_TXFF | SSI_RXTO);
    EXPECT_EQ(reg::read(SSI0_BASE + SSIIM), SSIINT_TX | SSIINT_RT);
    SSIIntDisable(SSI0_BASE, SSI_RXTO);
    EXPECT_EQ(reg::read(SSI0_BASE + SSIIM), SSIINT_TX);
    EXPECT_EQ(SSIIntStatus(SSI0_BASE, false), SSIINT_TX) << "raw: the empty transmit FIFO";
    EXPECT_EQ(SSIIntStatus(SSI0_BASE, true), SSIINT_TX);
    SSIIntDisable(SSI0_BASE, SSI_TXFF);
    // The empty FIFO still raises the raw status; only the mask has changed.
    EXPECT_EQ(SSIIntStatus(SSI0_BASE, true), 0u);
    accesses.clear();
    SSIIntClear(SSI0_BASE, SSI_RXOR | SSI_RXTO | SSI_TXFF);
    // The transmit interrupt follows the FIFO level and is not cleared by a write, so SSI_TXFF is
    // left out of the value.
    EXPECT_EQ(writes(), (std::vector<RegisterAccess>{{true, SSI0_BASE + SSIICR, SSIINT_ROR | SSIINT_RT}}));

    SSIDMAEnable(SSI0_BASE, SSI_DMA_TX | SSI_DMA_RX);
    SSIDMADisable(SSI0_BASE, SSI_DMA_RX);
    EXPECT_EQ(reg::read(SSI0_BASE + SSIDMACTL), SSIDMACTL_TXDMAE);
    // The transmit FIFO is empty and its uDMA enable survived the receive disable, so the model is
    // asking for a transfer.
    EXPECT_TRUE(ssi0.txRequest.single());

    SSIClockSourceSet(SSI0_BASE, SSI_CLOCK_PIOSC);
    EXPECT_EQ(reg::read(SSI0_BASE + SSICC), SSICC_CS_PIOSC);
    EXPECT_EQ(SSIClockSourceGet(SSI0_BASE), SSI_CLOCK_PIOSC);
    SSIClockSourceSet(SSI0_BASE, SSI_CLOCK_SYSTEM);
    EXPECT_EQ(SSIClockSourceGet(SSI0_BASE), SSI_CLOCK_SYSTEM);
}

TEST_F(SsiCallsTest, PinCallsHandPinsToTheSsiOrMakeThemOutputs) {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOA);
    // Pull-ups on all pins and no alternate functions make each change of the pin call visible.
    reg::write(GPIO_PORTA_BASE + GPIOPUR, 0xFF);
    reg::write(GPIO_PORTA_BASE + GPIOAFSEL, 0);
    GPIOPinTypeSSI(GPIO_PORTA_BASE, GPIO_PIN_2 | GPIO_PIN_3 | GPIO_PIN_4 | GPIO_PIN_5);
    EXPECT_EQ(reg::read(GPIO_PORTA_BASE + GPIOAFSEL), 0x3Cu);
    EXPECT_EQ(reg::read(GPIO_PORTA_BASE + GPIODEN) & 0x3C, 0x3Cu);
    // The pull-ups of pins 2 to 5 are removed: 0xFF without 0x3C is 0xC3.
    EXPECT_EQ(reg::read(GPIO_PORTA_BASE + GPIOPUR), 0xC3u);
    GPIOPinConfigure(GPIO_PA2_SSI0CLK);
    GPIOPinConfigure(GPIO_PA5_SSI0TX);
    // Each pin has four bits, so pins 2 to 5 take bits 8 to 23. Pins 3 and 4 were not configured
    // here and still hold function 2 from reset.
    EXPECT_EQ(reg::read(GPIO_PORTA_BASE + GPIOPCTL) & 0x00FFFF00, 0x00222200u) << "the reset functions kept";

    GPIOPinTypeGPIOOutput(GPIO_PORTA_BASE, GPIO_PIN_3 | GPIO_PIN_6);
    // Pin 3 goes back from the SSI to plain GPIO, 0x3C without 0x08, while pin 6 had no alternate
    // function to lose.
    EXPECT_EQ(reg::read(GPIO_PORTA_BASE + GPIOAFSEL), 0x34u);
    EXPECT_EQ(reg::read(GPIO_PORTA_BASE + GPIODIR), 0x48u);
    // The second argument selects the pins and the third gives their levels: pin 6 goes high, pin
    // 3 low, and the bit for pin 7 is ignored.
    GPIOPinWrite(GPIO_PORTA_BASE, GPIO_PIN_3 | GPIO_PIN_6, GPIO_PIN_6 | GPIO_PIN_7);
    EXPECT_EQ(host.board.net({'A', 6}).level(), sim::Level::High);
    EXPECT_EQ(host.board.net({'A', 3}).level(), sim::Level::Low);
    EXPECT_EQ(reg::read(GPIO_PORTA_BASE + GPIODATA_ALL) & 0xC8, 0x40u) << "PA7 not among the pins written";
}

TEST_F(SsiCallsTest, TheBoardsFlashAnswersItsJedecIdOnSsi0) {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOA);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOD);
    GPIOPinConfigure(GPIO_PA2_SSI0CLK);
    GPIOPinConfigure(GPIO_PA4_SSI0RX);
    GPIOPinConfigure(GPIO_PA5_SSI0TX);
    GPIOPinTypeSSI(GPIO_PORTA_BASE, GPIO_PIN_2 | GPIO_PIN_4 | GPIO_PIN_5);
    GPIOPinTypeGPIOOutput(GPIO_PORTD_BASE, GPIO_PIN_3);  // the flash's CS#
    // Chip select rests high until the SSI is ready, so that its later fall marks the start of the
    // command.
    GPIOPinWrite(GPIO_PORTD_BASE, GPIO_PIN_3, GPIO_PIN_3);
    SSIConfigSetExpClk(SSI0_BASE, SysCtlClockGet(), SSI_FRF_MOTO_MODE_0, SSI_MODE_MASTER, 4'000'000, 8);
    SSIEnable(SSI0_BASE);
    GPIOPinWrite(GPIO_PORTD_BASE, GPIO_PIN_3, 0);
    std::vector<std::uint32_t> reply;
    // 0x9F is the JEDEC ID command. The three zeros after it only supply the clock for the three
    // ID bytes, and chip select stays low throughout.
    for (const std::uint32_t out : {0x9Fu, 0u, 0u, 0u}) {
        SSIDataPut(SSI0_BASE, out);
        std::uint32_t in = 0;
        // Each word sent also brings one in. Reading it at once keeps the replies in step with the
        // bytes sent, so the first reply is what was on the line during the command itself.
        SSIDataGet(SSI0_BASE, &in);
        reply.push_back(in);
    }
    GPIOPinWrite(GPIO_PORTD_BASE, GPIO_PIN_3, GPIO_PIN_3);
    EXPECT_EQ(reply, (std::vector<std::uint32_t>{0x00, 0xEF, 0x30, 0x10}));
}

}  // namespace
