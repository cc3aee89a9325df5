/*
 * Both the bit count used for timing and the line levels of a character come from one UARTLCRH
 * value and share dataBits, so frameLevels returns as many levels as frameBits counts.
 */
#include "sim/peripherals/uart/frame_format.h"

#include <bit>

#include "board/regs/uart.h"

namespace sim {

unsigned dataBits(std::uint32_t lcrh) { return kShortestWord + ((lcrh & UARTLCRH_WLEN_MASK) >> UARTLCRH_WLEN_SHIFT); }

unsigned frameBits(std::uint32_t lcrh) {
    const unsigned parity = (lcrh & UARTLCRH_PEN) ? 1 : 0;
    const unsigned stop = (lcrh & UARTLCRH_STP2) ? 2 : 1;
    return 1 + dataBits(lcrh) + parity + stop;
}

std::vector<bool> frameLevels(std::uint8_t data, std::uint32_t lcrh) {
    std::vector<bool> levels{false};  // start bit
    const unsigned bits = dataBits(lcrh);
    // Bits above the word length are dropped so they don't count towards parity: with 5 data bits,
    // 0xFF becomes 0x1F.
    const std::uint8_t word = static_cast<std::uint8_t>(data & ((1u << bits) - 1));
    for (unsigned n = 0; n < bits; ++n) levels.push_back((word >> n) & 1);
    if (lcrh & UARTLCRH_PEN) {
        // For a word with three ones, even parity sends a 1 to make four, and odd parity sends a
        // 0.
        const bool even = lcrh & UARTLCRH_EPS;
        // Stick parity sends EPS inverted; otherwise the bit makes the count of ones even or odd.
        const bool parity = (lcrh & UARTLCRH_SPS) ? !even : ((std::popcount(word) & 1) != 0) == even;
        levels.push_back(parity);
    }
    levels.insert(levels.end(), (lcrh & UARTLCRH_STP2) ? 2 : 1, true);
    return levels;
}

}  // namespace sim
