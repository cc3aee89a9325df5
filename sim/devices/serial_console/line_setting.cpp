/*
 * Converts a terminal's line setting between text such as "9600,7E1" and a baud rate with UARTLCRH
 * bits. Reading and writing share one parity table, so a row added there serves both. Parsing
 * checks the rate before the frame and throws LineSettingError at the first fault, so a caller
 * never gets a half-filled setting.
 */
#include "sim/devices/serial_console/line_setting.h"

#include <charconv>

#include "board/regs/uart.h"
#include "sim/peripherals/uart/frame_format.h"

namespace sim {

namespace {

constexpr std::uint32_t kFastestBaud = 1'000'000;  // a 16 MHz UART's limit with 16x sampling

struct Parity {
    char letter;
    std::uint32_t bits;
};
// Stick parity sends EPS inverted: SPS without EPS is a mark (1), with EPS a space (0).
constexpr Parity kParities[] = {{'N', 0},
                                {'E', UARTLCRH_PEN | UARTLCRH_EPS},
                                {'O', UARTLCRH_PEN},
                                {'M', UARTLCRH_PEN | UARTLCRH_SPS},
                                {'S', UARTLCRH_PEN | UARTLCRH_SPS | UARTLCRH_EPS}};

}  // namespace

LineSetting::LineSetting() : lcrh(UARTLCRH_WLEN_8) {}

std::string LineSetting::text() const {
    char parity = 'N';
    // The three parity bits are compared as a group. A mix that has no row, such as EPS without
    // PEN, stays 'N'.
    for (const Parity& p : kParities)
        if ((lcrh & (UARTLCRH_PEN | UARTLCRH_EPS | UARTLCRH_SPS)) == p.bits) parity = p.letter;
    const unsigned data = dataBits(lcrh);
    return std::to_string(baud) + ',' + std::to_string(data) + parity + ((lcrh & UARTLCRH_STP2) ? '2' : '1');
}

LineSetting parseLineSetting(std::string_view text) {
    const std::size_t comma = text.find(',');
    const std::string_view rate = text.substr(0, comma);
    std::uint32_t baud = 0;
    const auto [end, error] = std::from_chars(rate.data(), rate.data() + rate.size(), baud);
    // from_chars stops at the first character that is no digit, so "9600x" converts but fails the
    // test on `end`. An empty rate or one too large for 32 bits sets `error`.
    if (error != std::errc{} || end != rate.data() + rate.size() || baud == 0 || baud > kFastestBaud)
        throw LineSettingError("bad baud rate '" + std::string(rate) + "': expected 1 to 1000000");
    LineSetting setting;
    setting.baud = baud;
    // A rate alone keeps the constructor's 8N1; "9600," has an empty frame and is refused below.
    if (comma == std::string_view::npos) return setting;
    const std::string_view frame = text.substr(comma + 1);
    const auto bad = [&] {
        return LineSettingError("bad frame '" + std::string(frame) +
                                "': expected data bits 5-8, parity N/E/O/M/S and stop bits 1 or 2, e.g. 8N1");
    };
    if (frame.size() != 3 || frame[0] < '5' || frame[0] > '8' || (frame[2] != '1' && frame[2] != '2')) throw bad();
    // The length field counts up from the shortest word, hence the subtraction before the shift.
    std::uint32_t lcrh = static_cast<std::uint32_t>(frame[0] - '0' - kShortestWord) << UARTLCRH_WLEN_SHIFT;
    bool known = false;
    for (const Parity& p : kParities)
        if (frame[1] == p.letter) {
            lcrh |= p.bits;
            known = true;
        }
    if (!known) throw bad();
    if (frame[2] == '2') lcrh |= UARTLCRH_STP2;
    setting.lcrh = lcrh;
    return setting;
}

}  // namespace sim
