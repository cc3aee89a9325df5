// The terminal's own line setting against the UART's: bytes arrive intact within a receiver's
// tolerance, and otherwise as a receiver sampling the waveform at its own rate decodes them.
#include <gtest/gtest.h>

#include <string>

#include "board/regs/uart.h"
#include "sim/devices/serial_console/line_setting.h"
#include "sim/devices/serial_console/serial_console.h"
#include "sim/peripherals/uart/uart.h"
#include "sim/time/clock.h"

namespace sim {
namespace {

constexpr std::uint32_t k8N1 = UARTLCRH_WLEN_8 | UARTLCRH_FEN;
constexpr std::uint32_t k7E1 = UARTLCRH_WLEN_7 | UARTLCRH_PEN | UARTLCRH_EPS | UARTLCRH_FEN;
const std::string kMarker(SerialConsole::kErrorMarker);

struct DecodingCase {
    const char* name;
    std::uint32_t ibrd, fbrd, lcrh;  // the UART as the firmware sets it up
    const char* terminal;            // the terminal's line setting
    std::string sent;
    std::string shown;  // what the terminal shows
    std::uint64_t errors;
};

class LineDecoding : public ::testing::TestWithParam<DecodingCase> {};

TEST_P(LineDecoding, TerminalShowsWhatItsReceiverDecodes) {
    const DecodingCase& c = GetParam();
    Clock clock;
    Uart uart{clock};
    SerialConsole console{"console", clock, uart};
    console.setLine(parseLineSetting(c.terminal));
    uart.write(UARTIBRD, c.ibrd);
    uart.write(UARTFBRD, c.fbrd);
    uart.write(UARTLCRH, c.lcrh);
    uart.write(UARTCTL, UARTCTL_UARTEN | UARTCTL_TXE | UARTCTL_RXE);
    for (const char ch : c.sent) {
        uart.write(UARTDR, static_cast<std::uint8_t>(ch));
        clock.advanceBy(milliseconds(5));  // each byte on an idle line
    }
    EXPECT_EQ(console.output(), c.shown);
    EXPECT_EQ(console.receiveErrors(), c.errors);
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
        EXPECT_EQ(s.lcrh, c.lcrh) << c.text;
    }
    EXPECT_EQ(parseLineSetting("9600,7E1").text(), "9600,7E1");
    EXPECT_EQ(LineSetting{}.text(), "115200,8N1");
    for (const char* bad : {"", "0", "fast", "9600,", "9600,9N1", "9600,8X1", "9600,8N3", "9600,8N1x", "2000000"})
        EXPECT_THROW(parseLineSetting(bad), LineSettingError) << bad;
}

}  // namespace
}  // namespace sim
