// UART0 model: reset state, flags, FIFO depth with and without FEN, line timing from the divisors
// and line control, overrun, and the enables.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "board/regs/uart.h"
#include "sim/json/json.h"
#include "sim/peripherals/uart/uart.h"
#include "sim/time/clock.h"
#include "tests/peripherals/register_contract.h"

namespace sim {
namespace {

using Kind = ExpectedRegister::Kind;

// Each row gives name, offset, reset value, writable bits and, where it is not the default, the
// kind of access. For UARTCTL that is a reset value of 0x300 with 0xCBBF writable. The contract
// check is handed a lambda that makes UARTs, so it can begin from one in its reset state.
TEST(UartContractTest, RegistersOfUart0) {
    const ExpectedRegister rows[] = {
        {"UARTDR", 0x000, 0, 0, Kind::Live},
        {"UARTRSR/UARTECR", 0x004, 0, 0, Kind::Stored},  // any write clears it
        {"UARTFR", 0x018, 0x90, 0, Kind::Live},
        {"UARTILPR", 0x020, 0, 0xFF},
        {"UARTIBRD", 0x024, 0, 0xFFFF},
        {"UARTFBRD", 0x028, 0, 0x3F},
        {"UARTLCRH", 0x02C, 0, 0xFF},
        {"UARTCTL", 0x030, 0x300, 0xCBBF},
        {"UARTIFLS", 0x034, 0x12, 0x3F},
        {"UARTIM", 0x038, 0, 0x17F2},
        {"UARTRIS", 0x03C, 0, 0, Kind::ReadOnly},
        {"UARTMIS", 0x040, 0, 0, Kind::ReadOnly},
        {"UARTICR", 0x044, 0, 0x17F2, Kind::WriteOnly},
        {"UARTDMACTL", 0x048, 0, 0x7},
        {"UART9BITADDR", 0x0A4, 0, 0x80FF},
        {"UART9BITAMASK", 0x0A8, 0xFF, 0xFF},
        {"UARTPP", 0xFC0, 0x3, 0, Kind::ReadOnly},
        {"UARTCC", 0xFC8, 0, 0xF},
        {"UARTPeriphID4", 0xFD0, 0x00, 0, Kind::ReadOnly},
        {"UARTPeriphID5", 0xFD4, 0x00, 0, Kind::ReadOnly},
        {"UARTPeriphID6", 0xFD8, 0x00, 0, Kind::ReadOnly},
        {"UARTPeriphID7", 0xFDC, 0x00, 0, Kind::ReadOnly},
        {"UARTPeriphID0", 0xFE0, 0x60, 0, Kind::ReadOnly},
        {"UARTPeriphID1", 0xFE4, 0x00, 0, Kind::ReadOnly},
        {"UARTPeriphID2", 0xFE8, 0x18, 0, Kind::ReadOnly},
        {"UARTPeriphID3", 0xFEC, 0x01, 0, Kind::ReadOnly},
        {"UARTPCellID0", 0xFF0, 0x0D, 0, Kind::ReadOnly},
        {"UARTPCellID1", 0xFF4, 0xF0, 0, Kind::ReadOnly},
        {"UARTPCellID2", 0xFF8, 0x05, 0, Kind::ReadOnly},
        {"UARTPCellID3", 0xFFC, 0xB1, 0, Kind::ReadOnly},
    };
    Clock clock;
    ChipClocks clocks{clock};
    expectRegisterContract([&] { return std::make_unique<Uart>(clock, clocks); }, rows);
}

constexpr std::uint32_t kLcrh8N1Fifo = UARTLCRH_WLEN_8 | UARTLCRH_FEN;
// The UART as a whole and each direction have their own bit. Tests that need one part off write
// fewer of them.
constexpr std::uint32_t kEnabled = UARTCTL_UARTEN | UARTCTL_TXE | UARTCTL_RXE;

// A UART0 on its own clock, with each byte that leaves on the line noted along with its processor
// cycle. The subscription is the last member, so it goes before the UART and the vectors its
// callback writes to.
class UartTest : public ::testing::Test {
protected:
    UartTest() {
        listening = uart.transmitted.subscribe([this](Time at, std::uint8_t b) {
            sent.push_back(static_cast<char>(b));
            sentAt.push_back(clock.cycleAt(at));
        });
    }

    // 115,315 baud from the 16 MHz clock, as the console set-up programs it.
    void configure(std::uint32_t lcrh = kLcrh8N1Fifo, std::uint32_t ibrd = 8, std::uint32_t fbrd = 43,
                   std::uint32_t ctl = kEnabled) {
        // The UART is switched off for the set-up. UARTLCRH has to follow both divisors, because
        // it is the write to it that makes them take effect, and the enables come last.
        uart.write(UARTCTL, 0);
        uart.write(UARTIBRD, ibrd);
        uart.write(UARTFBRD, fbrd);
        uart.write(UARTLCRH, lcrh);
        uart.write(UARTCTL, ctl);
    }
    std::uint32_t fr() { return uart.read(UARTFR); }

    Clock clock;
    ChipClocks clocks{clock};
    Uart uart{clock, clocks};
    std::string sent;
    std::vector<Cycles> sentAt;  // the processor cycle each byte left at
    Subscription listening;
};

TEST_F(UartTest, ResetState) {
    EXPECT_EQ(fr(), UARTFR_TXFE | UARTFR_RXFE);
    // Both directions are enabled at reset but UARTEN is not, which is why the two queries below
    // still answer false. The frame has no length yet as the divisor is 0.
    EXPECT_EQ(uart.read(UARTCTL), UARTCTL_TXE | UARTCTL_RXE);
    for (std::uint32_t offset : {UARTRSR, UARTIBRD, UARTFBRD, UARTLCRH, UARTCC}) EXPECT_EQ(uart.read(offset), 0u);
    EXPECT_EQ(uart.frameTicks(), 0u);
    EXPECT_FALSE(uart.receiverEnabled());
    EXPECT_FALSE(uart.transmitterEnabled());
}

// One line setting and the frame length it must give. The length is kept as a fraction, since a
// frame need not be a whole number of cycles: 10 bits x 16 x (8 + 43/64) is 1387.5.
struct LineCase {
    const char* name;
    std::uint32_t ibrd, fbrd, lcrh, ctl;
    double exactFrame;  // cycles: bits x sampling x (IBRD + FBRD/64)
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name << " (IBRD " << c.ibrd << ", FBRD " << c.fbrd << std::hex << std::showbase << ", LCRH " << c.lcrh
        << ", CTL " << c.ctl << std::dec << ", " << c.exactFrame << " cycles a frame)";
}

class UartLineTiming : public UartTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(UartLineTiming, FramesLeaveAtTheLineRate) {
    const LineCase& c = GetParam();
    configure(c.lcrh, c.ibrd, c.fbrd, c.ctl);
    // frameTicks rounds to the nearest cycle, halves upwards: 1387.5 becomes 1388.
    EXPECT_EQ(uart.frameTicks(), static_cast<Cycles>(c.exactFrame + 0.5));

    // A long stream keeps the exact rate: no rounding error builds up from frame to frame.
    constexpr int kBytes = 64;
    // Keeps the FIFO from running dry: as soon as there is room the next byte goes in, so the
    // frames follow one another without a gap.
    for (int n = 0; n < kBytes; ++n) {
        while (fr() & UARTFR_TXFF) clock.advanceByCycles(1);
        uart.write(UARTDR, 'a' + n % 26);
    }
    clock.advanceByCycles(static_cast<Cycles>(kBytes * c.exactFrame) + 1);
    ASSERT_EQ(sentAt.size(), static_cast<std::size_t>(kBytes));
    EXPECT_NEAR(static_cast<double>(sentAt.front()), c.exactFrame, 1.0);
    // This is where rounding would show. Sixty-four frames of 1387.5 cycles end at 88800, but with
    // each one rounded to 1388 the last would end at 88832, far outside the one cycle allowed.
    EXPECT_NEAR(static_cast<double>(sentAt.back()), kBytes * c.exactFrame, 1.0);
    EXPECT_EQ(sent.substr(0, 3), "abc");
}

// The first factor counts a frame's bits: start, data, parity if enabled, and the stop bits. 7E1
// is 1 + 7 + 1 + 1 = 10, and 5N1, with the word length field at 0, is 1 + 5 + 1 = 7. HSE samples
// each bit 8 times and not 16.
INSTANTIATE_TEST_SUITE_P(
    Settings, UartLineTiming,
    ::testing::Values(
        LineCase{"Baud115315_8N1", 8, 43, kLcrh8N1Fifo, kEnabled, 10 * 16 * (8 + 43 / 64.0)},
        LineCase{"Baud115315_8N2", 8, 43, kLcrh8N1Fifo | UARTLCRH_STP2, kEnabled, 11 * 16 * (8 + 43 / 64.0)},
        LineCase{"Baud115315_7E1", 8, 43, (2u << UARTLCRH_WLEN_SHIFT) | UARTLCRH_FEN | UARTLCRH_PEN | UARTLCRH_EPS,
                 kEnabled, 10 * 16 * (8 + 43 / 64.0)},
        LineCase{"Baud115315_5N1", 8, 43, UARTLCRH_FEN, kEnabled, 7 * 16 * (8 + 43 / 64.0)},
        LineCase{"Baud9600_8N1", 104, 11, kLcrh8N1Fifo, kEnabled, 10 * 16 * (104 + 11 / 64.0)},
        LineCase{"HighSpeed8x", 17, 23, kLcrh8N1Fifo, kEnabled | UARTCTL_HSE, 10 * 8 * (17 + 23 / 64.0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UartTest, DivisorsTakeEffectWhenLcrhIsWritten) {
    configure();
    const Cycles fast = uart.frameTicks();
    uart.write(UARTIBRD, 104);
    uart.write(UARTFBRD, 11);
    // The new divisors can be read back at once but do not touch the rate before UARTLCRH is
    // written, even with the same value. Then it is 160 x (104 + 11/64) = 16667.5, rounded to
    // 16668.
    EXPECT_EQ(uart.frameTicks(), fast);
    EXPECT_EQ(uart.read(UARTIBRD), 104u);
    uart.write(UARTLCRH, kLcrh8N1Fifo);
    EXPECT_EQ(uart.frameTicks(), 16668u);
}

// The state report: the rate and frame the UARTLCRH write latched, not what IBRD holds since;
// the modem lines only on UART1.
TEST_F(UartTest, TheStateReportTellsHowTheUartIsSetUpAndWhatItHolds) {
    configure(UARTLCRH_WLEN_7 | UARTLCRH_PEN | UARTLCRH_EPS | UARTLCRH_STP2 | UARTLCRH_FEN, 104, 11,
              kEnabled | UARTCTL_LBE);
    uart.write(UARTIBRD, 8);
    uart.write(UARTDR, 'a');  // into the shift register
    uart.write(UARTDR, 'b');
    json::Object state;
    uart.writeState(state);
    // The rate still comes from 104 + 11/64: 16 MHz / (16 x 104.171875) is 9599.52. The 8 written
    // to UARTIBRD since has no part in it. The transmit FIFO holds one byte, as the first went on
    // into the shift register.
    EXPECT_EQ(state.str(), R"({"enabled":true,"baud":9599.52002,"frame":"7E2","transmit_fifo":1,"receive_fifo":0,)"
                           R"("busy":true,"loopback":true})");

    Uart uart1{clock, clocks, Uart::kFlowControlInstance};
    uart1.setClearToSend(true);
    json::Object modem;
    uart1.writeState(modem);
    // A UART that has not been set up reports a rate of 0 for its zero divisor and 5N1 for an
    // UARTLCRH of 0.
    EXPECT_EQ(modem.str(), R"({"enabled":false,"baud":0,"frame":"5N1","transmit_fifo":0,"receive_fifo":0,)"
                           R"("busy":false,"loopback":false,"cts":true,"rts":false})");
}

TEST_F(UartTest, NothingLeavesWithoutAValidDivisor) {
    uart.write(UARTLCRH, kLcrh8N1Fifo);
    uart.write(UARTCTL, kEnabled);
    uart.write(UARTDR, 'x');
    clock.advanceBy(milliseconds(10));
    EXPECT_EQ(sent, "");
    // The byte has been taken into the transmitter and cannot move without a baud rate, so the
    // UART stays busy however long the clock runs.
    EXPECT_TRUE(fr() & UARTFR_BUSY);
}

TEST_F(UartTest, TransmitFlagsFollowTheShiftRegisterAndFifo) {
    configure();
    uart.write(UARTDR, 'a');  // straight into the shift register
    // BUSY and TXFE together: the FIFO is empty again while the byte is still going out. Software
    // that waits for the end of a transmission has to look at BUSY.
    EXPECT_EQ(fr() & (UARTFR_BUSY | UARTFR_TXFE | UARTFR_TXFF), UARTFR_BUSY | UARTFR_TXFE);
    uart.write(UARTDR, 'b');
    EXPECT_EQ(fr() & (UARTFR_BUSY | UARTFR_TXFE | UARTFR_TXFF), UARTFR_BUSY);
    clock.advanceByCycles(2 * uart.frameTicks() + 1);
    EXPECT_EQ(sent, "ab");
    EXPECT_EQ(fr() & (UARTFR_BUSY | UARTFR_TXFE | UARTFR_TXFF), UARTFR_TXFE);
}

struct DepthCase {
    const char* name;
    std::uint32_t lcrh;
    // The bytes the FIFO holds in each direction, the one in the shift register not included.
    std::size_t depth;
};

void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << c.name << " (LCRH " << std::hex << std::showbase << c.lcrh << std::dec << ", depth " << c.depth << ")";
}

class UartFifoDepth : public UartTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(UartFifoDepth, TransmitFifoHoldsDepthBytesBehindTheShiftRegister) {
    const DepthCase& c = GetParam();
    configure(c.lcrh);
    std::string written;
    // Runs depth + 1 times, because the first byte goes straight to the shift register. With a
    // depth of 1 that makes two bytes before TXFF is set.
    for (std::size_t n = 0; n <= c.depth; ++n) {
        EXPECT_FALSE(fr() & UARTFR_TXFF) << "after " << n << " bytes";
        written.push_back(static_cast<char>('A' + n));
        uart.write(UARTDR, written.back());
    }
    EXPECT_TRUE(fr() & UARTFR_TXFF);
    uart.write(UARTDR, '!');  // lost: the FIFO is full
    // One frame more than the accepted bytes need, so that the '!' would turn up in `sent` if it
    // had been kept.
    clock.advanceByCycles((c.depth + 2) * uart.frameTicks());
    EXPECT_EQ(sent, written);
}

TEST_P(UartFifoDepth, ByteArrivingAtAFullReceiveFifoIsLostAndFlagsOverrun) {
    const DepthCase& c = GetParam();
    configure(c.lcrh);
    for (std::size_t n = 0; n < c.depth; ++n) {
        EXPECT_FALSE(fr() & UARTFR_RXFF);
        EXPECT_TRUE(uart.receive(static_cast<std::uint8_t>('a' + n)));
    }
    // A full FIFO is not an error yet: UARTRSR stays 0 until one more byte arrives.
    EXPECT_EQ(fr() & (UARTFR_RXFF | UARTFR_RXFE), UARTFR_RXFF);
    EXPECT_EQ(uart.read(UARTRSR), 0u);
    EXPECT_FALSE(uart.receive('!'));
    EXPECT_EQ(uart.read(UARTRSR), UARTRSR_OE);

    // The next read carries the overrun error; the bytes already held are intact.
    EXPECT_EQ(uart.read(UARTDR), UARTDR_OE | 'a');
    for (std::size_t n = 1; n < c.depth; ++n) EXPECT_EQ(uart.read(UARTDR), 'a' + n);
    EXPECT_TRUE(fr() & UARTFR_RXFE);
    EXPECT_EQ(uart.read(UARTRSR), UARTRSR_OE);  // sticky until cleared
    uart.write(UARTECR, 0);
    EXPECT_EQ(uart.read(UARTRSR), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, UartFifoDepth,
                         ::testing::Values(DepthCase{"FifoEnabled", kLcrh8N1Fifo, Uart::kFifoDepth},
                                           DepthCase{"HoldingRegister", UARTLCRH_WLEN_8, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UartTest, ReceivedBytesComeOutInOrderWithoutErrors) {
    configure();
    EXPECT_EQ(uart.read(UARTDR), 0u);  // empty FIFO
    uart.receive('x');
    uart.receive(0xFF);
    EXPECT_FALSE(fr() & UARTFR_RXFE);
    EXPECT_EQ(uart.read(UARTDR), static_cast<std::uint32_t>('x'));
    // All eight data bits set, and still none of the error bits above them.
    EXPECT_EQ(uart.read(UARTDR), 0xFFu);
    EXPECT_TRUE(fr() & UARTFR_RXFE);
}

TEST_F(UartTest, PeekShowsTheNextByteWithoutPoppingIt) {
    configure();
    EXPECT_EQ(uart.peek(UARTDR), 0u);
    uart.receive('x');
    uart.receive('y');
    EXPECT_EQ(uart.peek(UARTDR), static_cast<std::uint32_t>('x'));
    // The same byte twice, and both still counted afterwards. A read would have taken one out, so
    // code that only wants to look at the state has to use peek.
    EXPECT_EQ(uart.peek(UARTDR), static_cast<std::uint32_t>('x'));
    EXPECT_EQ(uart.receiveCount(), 2u);
    EXPECT_EQ(uart.peek(UARTFR), fr());
    EXPECT_EQ(uart.read(UARTDR), static_cast<std::uint32_t>('x'));
    EXPECT_EQ(uart.peek(UARTDR), static_cast<std::uint32_t>('y'));
    // An empty result, unlike the 0 that the empty data register gave at the start.
    EXPECT_EQ(uart.peek(0x800), std::nullopt) << "no register there";
}

TEST_F(UartTest, ReceiverOffLosesBytesWithoutOverrun) {
    // The two ways to have the receiver off: UARTEN clear with RXE set, and UARTEN set with RXE
    // clear. Either way the byte is refused like one at a full FIFO, but without the overrun flag.
    for (std::uint32_t ctl : {std::uint32_t{UARTCTL_TXE | UARTCTL_RXE}, std::uint32_t{UARTCTL_UARTEN | UARTCTL_TXE}}) {
        configure(kLcrh8N1Fifo, 8, 43, ctl);
        EXPECT_FALSE(uart.receive('z'));
        EXPECT_TRUE(fr() & UARTFR_RXFE);
        EXPECT_EQ(uart.read(UARTRSR), 0u);
    }
}

TEST_F(UartTest, TransmitterWaitsForEnableAndFinishesTheByteInFlight) {
    configure(kLcrh8N1Fifo, 8, 43, UARTCTL_TXE | UARTCTL_RXE);  // UARTEN clear
    uart.write(UARTDR, '1');
    uart.write(UARTDR, '2');
    // A millisecond is 16000 cycles, time for more than eleven frames, so the bytes are held back
    // by the missing UARTEN and not by the line.
    clock.advanceBy(milliseconds(1));
    EXPECT_EQ(sent, "");
    uart.write(UARTCTL, kEnabled);
    clock.advanceByCycles(uart.frameTicks() / 2);
    uart.write(UARTCTL, UARTCTL_TXE | UARTCTL_RXE);  // disabled in the middle of '1'
    clock.advanceBy(milliseconds(1));
    EXPECT_EQ(sent, "1");
    // '1' has finished but '2' is still queued, and that alone keeps BUSY set although nothing is
    // moving.
    EXPECT_TRUE(fr() & UARTFR_BUSY);
    uart.write(UARTCTL, kEnabled);
    clock.advanceByCycles(uart.frameTicks() + 1);
    EXPECT_EQ(sent, "12");
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

TEST_F(UartTest, ByteAndHalfwordStoresToUartctlChangeOnlyTheirBytes) {
    struct LaneCase {
        const char* name;
        // The mask picks the bits the store covers, and the bits outside it keep their value.
        // Storing TXE into byte 1 clears RXE, which lies in the same byte with its bit at 0, and
        // leaves byte 0 alone.
        std::uint32_t value, lanes;
        std::uint32_t ctl;  // UARTCTL after the store, from its reset value 0x300
    };
    const LaneCase cases[] = {
        {"byte 0 sets UARTEN", UARTCTL_UARTEN, 0x000000FF, UARTCTL_RESET | UARTCTL_UARTEN},
        {"byte 1 clears RXE", UARTCTL_TXE, 0x0000FF00, UARTCTL_TXE},
        {"halfword 0 writes both", UARTCTL_UARTEN | UARTCTL_RXE, 0x0000FFFF, UARTCTL_UARTEN | UARTCTL_RXE},
        {"upper halfword is reserved", 0xFFFF0000, 0xFFFF0000, UARTCTL_RESET},
    };
    for (const LaneCase& c : cases) {
        // A new UART for each case, so that each starts from the reset value.
        Uart u{clock, clocks};
        u.writeLanes(UARTCTL, c.value, c.lanes);
        EXPECT_EQ(u.read(UARTCTL), c.ctl) << c.name;
    }
}

TEST_F(UartTest, ClearingFenFlushesBothFifosButNotTheByteShiftingOut) {
    configure();
    for (char c : std::string("abcd")) uart.write(UARTDR, c);
    for (char c : std::string("xyz")) uart.receive(static_cast<std::uint8_t>(c));
    uart.write(UARTLCRH, UARTLCRH_WLEN_8);  // FEN cleared
    EXPECT_EQ(fr() & (UARTFR_RXFE | UARTFR_TXFE), UARTFR_RXFE | UARTFR_TXFE);
    EXPECT_TRUE(fr() & UARTFR_BUSY);  // 'a' is in the shift register
    // Long enough for all four bytes, so the single 'a' shows that 'b' to 'd' were dropped and not
    // just delayed.
    clock.advanceByCycles(5 * uart.frameTicks());
    EXPECT_EQ(sent, "a");

    // Without the FIFO each direction holds one character.
    uart.write(UARTDR, '1');
    EXPECT_TRUE(fr() & UARTFR_TXFE);  // straight to the shift register
    uart.write(UARTDR, '2');
    EXPECT_TRUE(fr() & UARTFR_TXFF);
    EXPECT_TRUE(uart.receive('p'));
    EXPECT_TRUE(fr() & UARTFR_RXFF);
    EXPECT_FALSE(uart.receive('q'));
}

TEST_F(UartTest, SettingFenAgainKeepsWhatTheFifosHold) {
    configure(UARTLCRH_WLEN_8);
    uart.receive('k');
    // Only clearing FEN flushes. Going from the one-byte holding register to the full FIFO carries
    // the waiting byte over.
    uart.write(UARTLCRH, kLcrh8N1Fifo);
    EXPECT_EQ(uart.read(UARTDR), static_cast<std::uint32_t>('k'));
}

TEST_F(UartTest, LoopbackSendsTheTransmitterToItsOwnReceiverAndNotToTheLine) {
    configure(kLcrh8N1Fifo, 8, 43, kEnabled | UARTCTL_LBE);
    std::vector<std::uint8_t> started;
    const Subscription starts = uart.frameStarted.subscribe([&](Time, std::uint8_t b) { started.push_back(b); });
    uart.write(UARTDR, 'L');
    uart.write(UARTDR, 'B');
    // Two cycles short, because frameTicks is rounded up from 1387.5. The next step makes up for
    // it: 1386 + 1391 = 2777 cycles, just past the end of the second frame at 2775.
    clock.advanceByCycles(uart.frameTicks() - 2);
    EXPECT_TRUE(fr() & UARTFR_RXFE) << "the byte arrives as its stop bit ends";
    clock.advanceByCycles(uart.frameTicks() + 3);
    EXPECT_EQ(uart.read(UARTDR), static_cast<std::uint32_t>('L'));
    EXPECT_EQ(uart.read(UARTDR), static_cast<std::uint32_t>('B'));
    EXPECT_EQ(sent, "");
    // Neither the start nor the end of a frame is announced in loopback, so whatever listens to
    // the line sees it idle.
    EXPECT_TRUE(started.empty());

    uart.write(UARTCTL, kEnabled);  // loopback off: the line again
    uart.write(UARTDR, 'N');
    clock.advanceByCycles(uart.frameTicks() + 1);
    EXPECT_EQ(sent, "N");
    EXPECT_TRUE(fr() & UARTFR_RXFE);
}

TEST_F(UartTest, ReceivedErrorsShowInUartdrUartrsrAndTheRawInterrupts) {
    configure();
    struct ErrorCase {
        std::uint32_t dr;   // UARTDR error bits the receiver found
        std::uint32_t rsr;  // UARTRSR afterwards
        std::uint32_t ris;  // raw interrupt bits raised
    };
    const ErrorCase cases[] = {
        {UARTDR_FE, UARTRSR_FE, UARTINT_FE},
        {UARTDR_PE, UARTRSR_PE, UARTINT_PE},
        {UARTDR_BE | UARTDR_FE, UARTRSR_BE | UARTRSR_FE, UARTINT_BE | UARTINT_FE},
    };
    for (const ErrorCase& c : cases) {
        // UARTRSR and the raw error interrupts both keep their bits until cleared, so each case
        // begins by wiping what the one before left. The byte itself is taken out by the UARTDR
        // read at the end of the loop.
        uart.write(UARTECR, 0);
        uart.write(UARTICR, UARTINT_ALL);
        ASSERT_TRUE(uart.receive(0x55, c.dr));
        EXPECT_EQ(uart.read(UARTRSR), c.rsr);
        // The two FIFO interrupts are masked out here, since they depend on fill levels and not on
        // the error.
        EXPECT_EQ(uart.read(UARTRIS) & ~(UARTINT_RX | UARTINT_TX), c.ris);
        EXPECT_EQ(uart.read(UARTDR), 0x55u | c.dr);
    }
}

TEST_F(UartTest, FifoInterruptsFollowTheTriggerLevelsAndTheMaskDrivesTheLine) {
    configure();  // UARTIFLS at reset: both triggers at half the FIFO, 8 entries
    std::vector<bool> line;
    const Subscription watching = uart.interruptChanged.subscribe([&](bool high) { line.push_back(high); });
    uart.write(UARTIM, UARTINT_RX);
    for (int n = 0; n < 7; ++n) uart.receive('0' + n);
    EXPECT_FALSE(uart.read(UARTRIS) & UARTINT_RX);
    uart.receive('7');
    EXPECT_TRUE(uart.read(UARTRIS) & UARTINT_RX);
    EXPECT_EQ(uart.read(UARTMIS), UARTINT_RX);
    EXPECT_TRUE(uart.interruptAsserted());
    // Taking one byte out is enough to drop the receive interrupt and the line, without a write to
    // UARTICR.
    uart.read(UARTDR);  // back below the trigger level
    EXPECT_FALSE(uart.read(UARTRIS) & UARTINT_RX);
    EXPECT_EQ(line, (std::vector<bool>{true, false}));

    // The transmit interrupt is raised when the FIFO drains to its level, and cleared by UARTICR.
    uart.write(UARTIM, UARTINT_TX);
    for (int n = 0; n < 10; ++n) uart.write(UARTDR, 'a' + n);  // 1 shifting, 9 queued
    EXPECT_FALSE(uart.read(UARTRIS) & UARTINT_TX);
    // After one frame the second byte moves into the shift register and the queue goes from 9 to
    // 8, which is the trigger level.
    clock.advanceByCycles(uart.frameTicks() + 1);  // 8 queued
    EXPECT_TRUE(uart.read(UARTMIS) & UARTINT_TX);
    uart.write(UARTICR, UARTINT_TX);
    // The queue is still at 8, yet the interrupt does not come back by itself: it is the draining
    // down to the level that raises it, not being there.
    EXPECT_EQ(uart.read(UARTMIS), 0u);
    EXPECT_FALSE(uart.interruptAsserted());
}

TEST_F(UartTest, ReceiveTimeoutAfter32QuietBitTimesWithDataWaiting) {
    configure();
    uart.write(UARTIM, UARTINT_RT);
    uart.receive('t');
    // Rounded down to 138 cycles from the exact 138.75. The 32 quiet bits are 4440 cycles, so 31
    // of these (4278) fall before the time-out and 33 of them (4554) after it.
    const Cycles bit = uart.frameTicks() / 10;
    clock.advanceByCycles(31 * bit);
    EXPECT_FALSE(uart.read(UARTRIS) & UARTINT_RT);
    clock.advanceByCycles(2 * bit);
    EXPECT_TRUE(uart.read(UARTMIS) & UARTINT_RT);
    uart.read(UARTDR);  // emptied: the time-out clears
    EXPECT_FALSE(uart.read(UARTRIS) & UARTINT_RT);
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// Every module has UART0's registers: the contract holds for each instance.
TEST(UartContractTest, EveryInstanceHasTheSameRegisters) {
    Clock clock;
    ChipClocks clocks{clock};
    // Starts at 1, as the table of UART0's registers covers instance 0.
    for (unsigned instance = 1; instance < 8; ++instance) {
        SCOPED_TRACE("UART" + std::to_string(instance));
        Uart uart(clock, clocks, instance);
        EXPECT_EQ(uart.read(UARTCTL), UARTCTL_RESET);
        EXPECT_EQ(uart.read(UARTFR), UARTFR_TXFE | UARTFR_RXFE);
        EXPECT_EQ(uart.read(UARTIFLS), UARTIFLS_RESET);
        EXPECT_EQ(uart.read(UARTPeriphID0), UART_PERIPH_ID[0]);
        // All ones are written so that the read shows exactly which bits the register keeps.
        uart.write(UARTCC, 0xFFFFFFFF);
        EXPECT_EQ(uart.read(UARTCC), UARTCC_MASK);
    }
}

// The baud clock: UARTCC picks the system clock or PIOSC, and a frame lasts its ticks at that rate.
TEST(UartBaudClock, FramesLastTheirTicksOfTheClockUartccSelects) {
    struct Case {
        const char* name;
        std::uint64_t systemHz;
        std::uint32_t cc;
        std::uint32_t ibrd, fbrd;
        Time frame;  // one 8N1 frame: 10 x 16 x the divisor ticks of the baud clock
    };
    // In the 80 MHz row the divisor is 43 + 26/64 = 43.40625, which times 160 is 6945 ticks of
    // 12.5 ns, or 86,812.5 ns. The PIOSC row has the divisor and the frame of the first row,
    // though the system clock runs five times as fast.
    const Case cases[] = {
        {"system clock at reset", 16'000'000, UARTCC_CS_SYSCLK, 8, 44, nanoseconds(86'875)},  // 1390 x 62.5 ns
        {"system clock at 80 MHz", 80'000'000, UARTCC_CS_SYSCLK, 43, 26, nanoseconds(86'812) + picoseconds(500)},
        {"PIOSC while the system runs at 80 MHz", 80'000'000, UARTCC_CS_PIOSC, 8, 44, nanoseconds(86'875)},
        {"a reserved source is the system clock", 40'000'000, 0x3, 20, 0, microseconds(80)},  // 3200 x 25 ns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clock clock;
        ChipClocks clocks{clock};
        // Set before the UART is made, so the rate is in place for the whole of its set-up.
        clocks.system.set(c.systemHz);
        Uart uart(clock, clocks, 0);
        uart.write(UARTCC, c.cc);
        uart.write(UARTIBRD, c.ibrd);
        uart.write(UARTFBRD, c.fbrd);
        uart.write(UARTLCRH, UARTLCRH_WLEN_8);
        uart.write(UARTCTL, UARTCTL_UARTEN | UARTCTL_TXE | UARTCTL_RXE);
        EXPECT_EQ(uart.frameTime(), c.frame);
        std::vector<Time> sentAt;
        const Subscription listening = uart.transmitted.subscribe([&](Time at, std::uint8_t) { sentAt.push_back(at); });
        uart.write(UARTDR, 'x');
        // Twice the frame, so that a byte sent again would show as a second entry.
        clock.advanceBy(2 * c.frame);
        ASSERT_EQ(sentAt.size(), 1u);
        EXPECT_EQ(sentAt[0], c.frame);
    }
}

TEST(UartBaudClock, AChangeOfTheSystemClockChangesTheNextFrame) {
    Clock clock;
    ChipClocks clocks{clock};
    Uart uart(clock, clocks, 0);
    uart.write(UARTIBRD, 8);
    uart.write(UARTFBRD, 44);
    uart.write(UARTLCRH, UARTLCRH_WLEN_8 | UARTLCRH_FEN);
    uart.write(UARTCTL, UARTCTL_UARTEN | UARTCTL_TXE);
    const Time at16 = uart.frameTime();
    const std::uint64_t ticks = uart.frameTicks();
    clocks.system.set(32'000'000);
    // A frame is a number of baud clock ticks, fixed by the divisor and the format. The faster
    // clock leaves that number alone and halves the time, and no write to UARTLCRH is needed for
    // it.
    EXPECT_EQ(uart.frameTicks(), ticks) << "the same ticks of the faster clock";
    EXPECT_EQ(uart.frameTime(), at16 / 2);
    uart.write(UARTCC, UARTCC_CS_PIOSC);
    EXPECT_EQ(uart.frameTime(), at16) << "PIOSC does not follow the system clock";
    clocks.piosc.set(0);
    // Zero ticks, the same answer as for a UART whose divisor was not set. The divisor is still
    // there, but its clock has stopped.
    EXPECT_EQ(uart.frameTicks(), 0u) << "a clock that does not run stops the baud generator";
}

// UART1's flow control: U1CTS gates the transmitter, U1RTS follows the receive FIFO.
class UartFlowControl : public ::testing::Test {
protected:
    // Leaves UART1 enabled with its FIFOs on and neither CTSEN nor RTSEN set, so each test turns
    // on just the flow control it looks at. Only changes of RTS are recorded, not its first level.
    UartFlowControl() {
        uart.write(UARTIBRD, 8);
        uart.write(UARTFBRD, 44);
        uart.write(UARTLCRH, UARTLCRH_WLEN_8 | UARTLCRH_FEN);
        uart.write(UARTCTL, kEnabled);
        listening = uart.transmitted.subscribe([this](Time, std::uint8_t b) { sent.push_back(static_cast<char>(b)); });
        rtsWatch = uart.requestToSendChanged.subscribe([this](bool asserted) { rts.push_back(asserted); });
    }
    // Does not look at TXFF: a text longer than the FIFO and the shift register can take would
    // lose its end.
    void send(const std::string& text) {
        for (const char c : text) uart.write(UARTDR, static_cast<std::uint8_t>(c));
    }

    Clock clock;
    ChipClocks clocks{clock};
    Uart uart{clock, clocks, Uart::kFlowControlInstance};
    std::string sent;
    std::vector<bool> rts;
    // After the UART and both recorders, so that the subscriptions are gone before anything they
    // use.
    Subscription listening, rtsWatch;
};

TEST_F(UartFlowControl, WithCtsenAFrameStartsOnlyWhileCtsIsAssertedAndOneGoingOutFinishes) {
    uart.write(UARTCTL, kEnabled | UARTCTL_CTSEN);
    send("abc");
    clock.advanceBy(5 * uart.frameTime());
    EXPECT_EQ(sent, "") << "U1CTS is not asserted";
    EXPECT_EQ(uart.read(UARTFR) & UARTFR_CTS, 0u);
    uart.setClearToSend(true);
    EXPECT_TRUE(uart.read(UARTFR) & UARTFR_CTS);
    clock.advanceBy(uart.frameTime() / 2);
    uart.setClearToSend(false);  // in the middle of 'a'
    // CTS is looked at when a frame is about to start. The one under way runs to its end, and 'b'
    // waits through the remaining time although the FIFO holds it.
    clock.advanceBy(5 * uart.frameTime());
    EXPECT_EQ(sent, "a");
    uart.write(UARTCTL, kEnabled);  // CTSEN off: the rest goes whatever U1CTS says
    clock.advanceBy(3 * uart.frameTime());
    EXPECT_EQ(sent, "abc");
}

TEST_F(UartFlowControl, EveryChangeOfCtsRaisesTheModemInterrupt) {
    uart.write(UARTIM, UARTINT_CTS);
    uart.setClearToSend(true);
    EXPECT_EQ(uart.read(UARTMIS), UARTINT_CTS);
    uart.write(UARTICR, UARTINT_CTS);
    EXPECT_FALSE(uart.interruptAsserted());
    // The line is already asserted, so setting it again is no change and the cleared interrupt
    // stays clear.
    uart.setClearToSend(true);  // no change
    EXPECT_EQ(uart.read(UARTRIS) & UARTINT_CTS, 0u);
    uart.setClearToSend(false);
    EXPECT_TRUE(uart.interruptAsserted());
}

TEST_F(UartFlowControl, WithRtsenRtsIsAssertedUntilTheReceiveFifoReachesItsTrigger) {
    EXPECT_FALSE(uart.requestToSend()) << "RTS clear and RTSEN clear";
    uart.write(UARTCTL, kEnabled | UARTCTL_RTS);
    EXPECT_TRUE(uart.requestToSend()) << "UARTCTL.RTS drives it without RTSEN";
    // The RTS bit is cleared by this write and the line stays asserted all the same, now driven by
    // the room in the receive FIFO.
    uart.write(UARTCTL, kEnabled | UARTCTL_RTSEN);
    EXPECT_TRUE(uart.requestToSend()) << "the receive FIFO is empty";
    for (int n = 0; n < 7; ++n) uart.receive('0' + n);
    EXPECT_TRUE(uart.requestToSend()) << "7 bytes: below the trigger level of 8";
    uart.receive('7');
    EXPECT_FALSE(uart.requestToSend()) << "at the trigger level";
    uart.read(UARTDR);
    EXPECT_TRUE(uart.requestToSend());
    // Three entries: asserted by the RTS bit, dropped at the eighth byte, asserted again by the
    // read. The switch from RTS to RTSEN left the level as it was and adds none.
    EXPECT_EQ(rts, (std::vector<bool>{true, false, true}));
}

TEST(UartFlowControlInstances, OnlyUart1HasTheModemLines) {
    Clock clock;
    ChipClocks clocks{clock};
    for (unsigned instance : {0u, 2u, 7u}) {
        Uart uart(clock, clocks, instance);
        uart.write(UARTIBRD, 8);
        uart.write(UARTLCRH, UARTLCRH_WLEN_8);
        // The same bits that would hold back or assert the lines on UART1. Here CTSEN must not
        // stop the byte and RTS must not drive anything.
        uart.write(UARTCTL, kEnabled | UARTCTL_CTSEN | UARTCTL_RTS);
        uart.setClearToSend(true);
        EXPECT_EQ(uart.read(UARTFR) & UARTFR_CTS, 0u) << instance;
        EXPECT_FALSE(uart.requestToSend()) << instance;
        std::string sent;
        const Subscription listening =
            uart.transmitted.subscribe([&](Time, std::uint8_t b) { sent.push_back(static_cast<char>(b)); });
        uart.write(UARTDR, 'k');
        clock.advanceBy(2 * uart.frameTime());
        EXPECT_EQ(sent, "k") << "CTSEN has no line to wait for on UART" << instance;
    }
}

// The µDMA requests of each direction at each FIFO fill, with the trigger levels at reset (8).
TEST_F(UartTest, DmaRequestsFollowTheFifosWhileUartdmactlEnablesThem) {
    configure();
    const std::vector<DmaRequest*> requests = uart.dmaRequests();
    ASSERT_EQ(requests.size(), 2u);
    // The receive request comes first in the vector and the transmit request second.
    DmaRequest& rx = *requests[0];
    DmaRequest& tx = *requests[1];
    EXPECT_FALSE(tx.single() || tx.burst() || rx.single() || rx.burst()) << "UARTDMACTL clear";

    struct Case {
        // Bytes in the receive FIFO for the first table, and bytes queued in the transmit FIFO for
        // the second.
        std::size_t received;
        bool single, burst;
    };
    uart.write(UARTDMACTL, UARTDMACTL_RXDMAE);
    // One waiting byte is enough for a single request, and a burst request needs the trigger level
    // of 8. The single request stays on alongside the burst.
    const Case rxCases[] = {{0, false, false}, {1, true, false}, {7, true, false}, {8, true, true}, {16, true, true}};
    for (const Case& c : rxCases) {
        while (uart.receiveCount() > c.received) uart.read(UARTDR);
        while (uart.receiveCount() < c.received) uart.receive('r');
        EXPECT_EQ(rx.single(), c.single) << c.received << " received";
        EXPECT_EQ(rx.burst(), c.burst) << c.received << " received";
    }
    EXPECT_FALSE(tx.single()) << "TXDMAE clear";

    uart.write(UARTDMACTL, UARTDMACTL_TXDMAE);
    EXPECT_FALSE(rx.single()) << "RXDMAE cleared";
    uart.write(UARTCTL, 0);  // the transmitter off, so that the FIFO keeps what it is given
    // A single request needs one free place, so it lasts up to 15 queued and ends at 16. The burst
    // request is there up to 7 queued and gone at 8. The rows have to be in rising order, as the
    // loop below can only add bytes.
    const Case txCases[] = {{0, true, true}, {7, true, true}, {8, true, false}, {15, true, false}, {16, false, false}};
    for (const Case& c : txCases) {
        while (uart.transmitCount() < c.received) uart.write(UARTDR, 't');
        EXPECT_EQ(tx.single(), c.single) << c.received << " queued";
        EXPECT_EQ(tx.burst(), c.burst) << c.received << " queued";
    }
}

TEST_F(UartTest, WithDmaerrAReceiveErrorStopsTheReceiveRequests) {
    configure();
    DmaRequest& rx = *uart.dmaRequests()[0];
    uart.write(UARTDMACTL, UARTDMACTL_RXDMAE | UARTDMACTL_DMAERR);
    uart.receive('a');
    EXPECT_TRUE(rx.single());
    uart.receive('b', UARTDR_FE);
    // The error has cleared RXDMAE in the register itself, so the requests stay off until software
    // sets the bit again. DMAERR is kept.
    EXPECT_EQ(uart.read(UARTDMACTL), UARTDMACTL_DMAERR);
    EXPECT_FALSE(rx.single());
    uart.write(UARTDMACTL, UARTDMACTL_RXDMAE);  // without DMAERR an error changes nothing
    uart.receive('c', UARTDR_PE);
    EXPECT_EQ(uart.read(UARTDMACTL), UARTDMACTL_RXDMAE);
    // The bytes received before are still in the FIFO, so the request is back as soon as RXDMAE is
    // set, and the parity error does not take it away.
    EXPECT_TRUE(rx.single());
}

}  // namespace
}  // namespace sim
