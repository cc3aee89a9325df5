// The terminal's own line setting against the UART's: bytes arrive intact within a receiver's
// tolerance, and otherwise as a receiver sampling the waveform at its own rate decodes them, in
// both directions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/regs/uart.h"
#include "sim/devices/serial_console/line_setting.h"
#include "sim/devices/serial_console/serial_console.h"
#include "sim/peripherals/uart/frame_format.h"
#include "sim/peripherals/uart/uart.h"
#include "sim/time/clock.h"

namespace sim {
namespace {

constexpr std::uint32_t k8N1 = UARTLCRH_WLEN_8 | UARTLCRH_FEN;
constexpr std::uint32_t k7E1 = UARTLCRH_WLEN_7 | UARTLCRH_PEN | UARTLCRH_EPS | UARTLCRH_FEN;
const std::string kMarker(SerialConsole::kErrorMarker);

constexpr std::uint32_t k8E1 = UARTLCRH_WLEN_8 | UARTLCRH_PEN | UARTLCRH_EPS | UARTLCRH_FEN;
constexpr std::uint32_t k7N1 = UARTLCRH_WLEN_7 | UARTLCRH_FEN;

// The UART set up as the firmware would, and the terminal on its line.
struct Line {
    Line(std::uint32_t ibrd, std::uint32_t fbrd, std::uint32_t lcrh, const char* terminal) {
        console.setLine(parseLineSetting(terminal));
        uart.write(UARTIBRD, ibrd);
        uart.write(UARTFBRD, fbrd);
        uart.write(UARTLCRH, lcrh);
        uart.write(UARTCTL, UARTCTL_UARTEN | UARTCTL_TXE | UARTCTL_RXE);
    }
    // Every entry of the receive FIFO as UARTDR reads it, errors included.
    std::vector<std::uint32_t> drain() {
        std::vector<std::uint32_t> got;
        while (!(uart.read(UARTFR) & UARTFR_RXFE)) got.push_back(uart.read(UARTDR));
        return got;
    }

    Clock clock;
    ChipClocks clocks{clock};
    Uart uart{clock, clocks};
    SerialConsole console{"console", clock, uart};
};

struct DecodingCase {
    const char* name;
    std::uint32_t ibrd, fbrd, lcrh;  // the UART as the firmware sets it up
    const char* terminal;            // the terminal's line setting
    std::string sent;
    std::string shown;  // what the terminal shows
    std::uint64_t errors;
};

void PrintTo(const DecodingCase& c, std::ostream* os) { *os << c.name; }

class LineDecoding : public ::testing::TestWithParam<DecodingCase> {};

TEST_P(LineDecoding, TerminalShowsWhatItsReceiverDecodes) {
    const DecodingCase& c = GetParam();
    Line line(c.ibrd, c.fbrd, c.lcrh, c.terminal);
    for (const char ch : c.sent) {
        line.uart.write(UARTDR, static_cast<std::uint8_t>(ch));
        line.clock.advanceBy(milliseconds(5));  // each byte on an idle line
    }
    EXPECT_EQ(line.console.output(), c.shown);
    EXPECT_EQ(line.console.receiveErrors(), c.errors);
}

// Divisors from 16 MHz: BRD = 16 MHz / (16 x baud), FBRD = round(fraction x 64).
INSTANTIATE_TEST_SUITE_P(
    Settings, LineDecoding,
    ::testing::Values(DecodingCase{"Matched115200", 8, 44, k8N1, "115200,8N1", "Hi!", "Hi!", 0},
                      DecodingCase{"Matched9600", 104, 11, k8N1, "9600,8N1", "Hi!", "Hi!", 0},
                      DecodingCase{"Matched7E1", 8, 44, k7E1, "115200,7E1", "Hi", "Hi", 0},
                      // 117,431 baud, 1.9 % fast: within tolerance.
                      DecodingCase{"FastWithinTolerance", 8, 33, k8N1, "115200,8N1", "Hi!", "Hi!", 0},
                      // 122,137 baud, 6 % fast: the eighth data bit is sampled in the stop bit, 'A' 0x41 reads 0xC1.
                      DecodingCase{"SixPercentFast", 8, 12, k8N1, "115200,8N1", "A", "\xC1", 0},
                      // 9600 baud at a 115200 terminal: each low bit of the UART (the start bit and the four zeros
                      // of 'U' 0x55) is a whole frame of zeros without its stop bit, a break.
                      DecodingCase{"SlowSender", 104, 11, k8N1, "115200,8N1", "U",
                                   kMarker + kMarker + kMarker + kMarker + kMarker, 5},
                      // A divisor computed for an 80 MHz clock (43 + 26/64) runs at 23 kbaud, a UART bit lasting
                      // five of the terminal's: each low bit of 'U' and the high one after it read as 0xF0.
                      DecodingCase{"DivisorForTheWrongClock", 43, 26, k8N1, "115200,8N1", "U", "\xF0\xF0\xF0\xF0\xF0",
                                   0},
                      // 115200 at a 9600 terminal: its start-bit sample falls on 'A''s data bit 5 (0), every
                      // later sample on the idle line: 0xFF.
                      DecodingCase{"FastSender", 8, 44, k8N1, "9600,8N1", "A", "\xFF", 0},
                      // 7E1 read as 8N1: the parity bit becomes the eighth data bit ('C' 0x43 has odd ones: 1).
                      DecodingCase{"SevenEvenReadAsEightNone", 8, 44, k7E1, "115200,8N1", "C", "\xC3", 0},
                      // 8N1 read as 8E1: the stop bit is taken for the parity bit, wrong for 'A' (two ones).
                      DecodingCase{"ParityExpectedButNoneSent", 8, 44, k8N1, "115200,8E1", "AC", kMarker + "C", 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct TypedCase {
    const char* name;
    std::uint32_t ibrd, fbrd, lcrh;  // the UART as the firmware sets it up
    const char* terminal;            // the terminal's line setting
    std::string typed;
    std::vector<std::uint32_t> received;  // UARTDR as the firmware reads each entry
    std::uint32_t rsr;                    // UARTRSR afterwards
    std::uint64_t lost = 0;
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class TypedDecoding : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedDecoding, UartReceivesWhatItsReceiverDecodes) {
    const TypedCase& c = GetParam();
    Line line(c.ibrd, c.fbrd, c.lcrh, c.terminal);
    for (const char ch : c.typed) {
        line.console.type(std::string(1, ch));
        line.clock.advanceBy(milliseconds(5));  // each byte on an idle line
    }
    EXPECT_EQ(line.uart.read(UARTRSR), c.rsr);
    EXPECT_EQ(line.drain(), c.received);
    EXPECT_EQ(line.console.lostInput(), c.lost);
    EXPECT_EQ(line.console.pendingInput(), 0u);
}

constexpr std::uint32_t kBreak = UARTDR_BE | UARTDR_FE;  // all zeros, no stop bit

INSTANTIATE_TEST_SUITE_P(
    Settings, TypedDecoding,
    ::testing::Values(
        TypedCase{"Matched115200", 8, 44, k8N1, "115200,8N1", "Hi", {'H', 'i'}, 0},
        TypedCase{"Matched9600", 104, 11, k8N1, "9600,8N1", "Hi", {'H', 'i'}, 0},
        TypedCase{"FastWithinTolerance", 8, 33, k8N1, "115200,8N1", "Hi", {'H', 'i'}, 0},
        // The parity bit becomes the eighth data bit ('C' 0x43 has odd ones: 1).
        TypedCase{"SevenEvenToEightNone", 8, 44, k8N1, "115200,7E1", "C", {0xC3}, 0},
        // The stop bit is taken for the parity bit: wrong for 'A' (two ones), right for 'C'.
        TypedCase{"NoParityToEvenParity", 8, 44, k8E1, "115200,8N1", "AC", {'A' | UARTDR_PE, 'C'}, UARTRSR_PE},
        // The eighth data bit is taken for the stop bit: 0 in 'A', 1 in 0xC1.
        TypedCase{"EightBitsToSeven", 8, 44, k7N1, "115200,8N1", "A\xC1", {'A' | UARTDR_FE, 'A'}, UARTRSR_FE},
        // A 9600-baud bit is longer than a whole 115200 frame: the start bit and each of the four
        // zeros of 'U' 0x55 hold the line low through the stop-bit sample, a break each.
        TypedCase{"SlowTerminal",
                  8,
                  44,
                  k8N1,
                  "9600,8N1",
                  "U",
                  {kBreak, kBreak, kBreak, kBreak, kBreak},
                  UARTRSR_FE | UARTRSR_BE},
        // A 0 at 115200 is low for 78 us: the 9600-baud start-bit sample (52 us) finds it low,
        // every later sample the idle line.
        TypedCase{"FastTerminal", 104, 11, k8N1, "115200,8N1", std::string(1, '\0'), {0xFF}, 0},
        // A divisor for an 80 MHz clock (43 + 26/64) runs at 23 kbaud: of the 78 us a 0 lasts,
        // the start bit's and the first data bit's samples (22 and 65 us) fall in it.
        TypedCase{"DivisorForTheWrongClock", 43, 26, k8N1, "115200,8N1", std::string(1, '\0'), {0xFE}, 0},
        // No baud generator, nothing sampled.
        TypedCase{"NoDivisor", 0, 0, k8N1, "115200,8N1", "ab", {}, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TypedPacing, OutsideToleranceTheTerminalSendsAtItsOwnFrame) {
    // 7E2 against 8N1 at one rate: the terminal's frames are 11 of its bits apart, and the UART
    // takes each at its own stop-bit sample, 9.5 of its 139-cycle bits after the frame starts.
    Line line(8, 44, k8N1, "115200,7E2");
    const Time start = line.clock.now();
    line.console.type("CC");
    const Time second = start + picoseconds(11 * kPicosecondsPerSecond / 115200);  // 95.486 us
    const Time stopSample = kResetCycle * (19 * 139) / 2;                          // 1320.5 cycles
    const Time justBefore = picoseconds(1);
    for (const auto& [at, count] :
         {std::pair{start + stopSample - justBefore, 0u}, std::pair{start + stopSample, 1u},
          std::pair{second + stopSample - justBefore, 1u}, std::pair{second + stopSample, 2u}}) {
        line.clock.advanceTo(at);
        EXPECT_EQ(line.uart.receiveCount(), count) << "at " << at - start;
    }
    EXPECT_EQ(line.drain(), (std::vector<std::uint32_t>{0xC3, 0xC3}));
}

TEST(LineSettingTest, ParsesWhatTerminalProgramsWrite) {
    const struct {
        const char* text;
        std::uint32_t baud, lcrh;
    } cases[] = {
        {"115200", 115200, UARTLCRH_WLEN_8},
        {"9600,7E1", 9600, UARTLCRH_WLEN_7 | UARTLCRH_PEN | UARTLCRH_EPS},
        {"19200,8O2", 19200, UARTLCRH_WLEN_8 | UARTLCRH_PEN | UARTLCRH_STP2},
        {"300,5M1", 300, UARTLCRH_WLEN_5 | UARTLCRH_PEN | UARTLCRH_SPS},
        {"57600,6S1", 57600, UARTLCRH_WLEN_6 | UARTLCRH_PEN | UARTLCRH_SPS | UARTLCRH_EPS},
    };
    for (const auto& c : cases) {
        const LineSetting s = parseLineSetting(c.text);
        EXPECT_EQ(s.baud, c.baud) << c.text;
        EXPECT_EQ(s.frame, serialFrame(c.lcrh)) << c.text << ": the frame a UART with that LCRH sends";
    }
    EXPECT_EQ(parseLineSetting("9600,7E1").text(), "9600,7E1");
    EXPECT_EQ(LineSetting{}.text(), "115200,8N1");
    for (const char* bad : {"", "0", "fast", "9600,", "9600,9N1", "9600,8X1", "9600,8N3", "9600,8N1x", "2000000"})
        EXPECT_THROW(parseLineSetting(bad), LineSettingError) << bad;
}

}  // namespace
}  // namespace sim
