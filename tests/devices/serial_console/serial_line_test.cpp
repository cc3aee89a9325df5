// Serial frames bit by bit: the frame layout for every line setting, and its drawing on a pin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/regs/uart.h"
#include "sim/devices/serial_console/line_waveform.h"
#include "sim/peripherals/uart/frame_format.h"

namespace sim {
namespace {

// Checks a frame first as a list of levels and then as timed edges. frameLevels() yields one bool
// per bit, and bitsOf() turns these into text, so that a mismatch prints as readable bits. The
// waveform test records each callback with the clock's time instead.
std::string bitsOf(const std::vector<bool>& levels) {
    std::string text;
    for (const bool level : levels) text.push_back(level ? '1' : '0');
    return text;
}

TEST(FrameFormat, StartDataParityAndStopBits) {
    constexpr std::uint32_t k8 = UARTLCRH_WLEN_8, k7 = 2u << UARTLCRH_WLEN_SHIFT, k5 = 0;
    constexpr std::uint32_t kEven = UARTLCRH_PEN | UARTLCRH_EPS, kOdd = UARTLCRH_PEN;
    // Data goes out lowest bit first, so 0x01 reads 10000000. Its single one makes even parity 1
    // and odd parity 0. With SPS the parity bit ignores the data: 0 with EPS, 1 without.
    const struct {
        std::uint8_t data;
        std::uint32_t lcrh;
        std::string bits;  // in the order sent; spaces only for reading
    } cases[] = {
        {0x55, k8, "0 10101010 1"},
        {0x01, k8 | kEven, "0 10000000 1 1"},
        {0x01, k8 | kOdd, "0 10000000 0 1"},
        {0x03, k7 | kEven | UARTLCRH_STP2, "0 1100000 0 11"},
        {0xFF, k5, "0 11111 1"},  // bits above the word length are not sent
        {0x00, k8 | kEven | UARTLCRH_SPS, "0 00000000 0 1"},
        {0x00, k8 | kOdd | UARTLCRH_SPS, "0 00000000 1 1"},
    };
    for (const auto& c : cases) {
        const std::vector<bool> levels = frameLevels(c.data, c.lcrh);
        std::string expected = c.bits;
        std::erase(expected, ' ');
        EXPECT_EQ(bitsOf(levels), expected) << std::hex << int{c.data} << " lcrh " << c.lcrh;
        EXPECT_EQ(levels.size(), frameBits(c.lcrh));
    }
}

TEST(LineWaveform, DrawsTheFrameOnTheLineOneBitTimeApart) {
    Clock clock;
    std::vector<std::pair<Time, int>> changes;
    LineWaveform line(clock, [&](bool high) { changes.emplace_back(clock.now(), high); });
    EXPECT_EQ(changes, (std::vector<std::pair<Time, int>>{{{}, 1}})) << "idle high";
    // Drops the idle level reported during construction, leaving only the frame's edges.
    changes.clear();
    clock.advanceBy(microseconds(100));
    // The last argument is the whole frame's duration: 1000 us over 10 bits is 100 us each. The
    // start bit falls at 100, the four ones span 200 to 600, the four zeros 600 to 1000, and the
    // stop bit rises at 1000.
    line.frame(0x0F, serialFrame(UARTLCRH_WLEN_8), microseconds(1000));  // 0 11110000 1: four transitions
    clock.advanceBy(microseconds(2000));
    const std::vector<std::pair<Time, int>> expected{
        {microseconds(100), 0}, {microseconds(200), 1}, {microseconds(600), 0}, {microseconds(1000), 1}};
    EXPECT_EQ(changes, expected);
}

}  // namespace
}  // namespace sim
