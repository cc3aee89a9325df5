/*
 * Converts between a line setting and its text form. Parsing splits at the first comma, checks the
 * rate and then the frame, and throws LineSettingError on the first part that does not fit; a rate
 * alone keeps the default frame. For "9600,7E1" the rate is 9600 and the frame has 7 data bits,
 * parity letter E and 1 stop bit.
 */
#include "sim/devices/serial_console/line_setting.h"

#include <charconv>

namespace sim {

namespace {

constexpr std::uint32_t kFastestBaud = 1'000'000;  // a 16 MHz UART's limit with 16x sampling
constexpr char kShortestWordDigit = '5';
constexpr char kLongestWordDigit = '8';

}  // namespace

std::string LineSetting::text() const { return std::to_string(baud) + ',' + frame.text(); }

LineSetting parseLineSetting(std::string_view text) {
    const std::size_t comma = text.find(',');
    const std::string_view rate = text.substr(0, comma);
    std::uint32_t baud = 0;
    const auto [end, error] = std::from_chars(rate.data(), rate.data() + rate.size(), baud);
    // Checking the end pointer rejects trailing characters, as in "9600x"; empty text and numbers
    // too large for 32 bits come back as errors.
    if (error != std::errc{} || end != rate.data() + rate.size() || baud == 0 || baud > kFastestBaud)
        throw LineSettingError("bad baud rate '" + std::string(rate) + "': expected 1 to 1000000");
    LineSetting setting;
    setting.baud = baud;
    if (comma == std::string_view::npos) return setting;
    const std::string_view frame = text.substr(comma + 1);
    const auto bad = [&] {
        return LineSettingError("bad frame '" + std::string(frame) +
                                "': expected data bits 5-8, parity N/E/O/M/S and stop bits 1 or 2, e.g. 8N1");
    };
    // The length is checked first, so the indexing below stays in range.
    if (frame.size() != 3 || frame[0] < kShortestWordDigit || frame[0] > kLongestWordDigit ||
        (frame[2] != '1' && frame[2] != '2'))
        throw bad();
    setting.frame.dataBits = static_cast<unsigned>(frame[0] - '0');
    setting.frame.stopBits = static_cast<unsigned>(frame[2] - '0');
    const std::optional<Parity> parity = parityOfLetter(frame[1]);
    if (!parity) throw bad();
    setting.frame.parity = *parity;
    return setting;
}

}  // namespace sim
