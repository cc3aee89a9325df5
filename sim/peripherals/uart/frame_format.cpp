#include "sim/peripherals/uart/frame_format.h"

#include "board/regs/uart.h"

namespace sim {

SerialFrame serialFrame(std::uint32_t lcrh) {
    SerialFrame frame{dataBits(lcrh), Parity::None, (lcrh & UARTLCRH_STP2) ? 2u : 1u};
    if (lcrh & UARTLCRH_PEN) {
        const bool even = lcrh & UARTLCRH_EPS;
        // Stick parity sends EPS inverted: SPS without EPS is a mark (1), with EPS a space (0).
        if (lcrh & UARTLCRH_SPS)
            frame.parity = even ? Parity::Space : Parity::Mark;
        else
            frame.parity = even ? Parity::Even : Parity::Odd;
    }
    return frame;
}

unsigned dataBits(std::uint32_t lcrh) { return kShortestWord + ((lcrh & UARTLCRH_WLEN_MASK) >> UARTLCRH_WLEN_SHIFT); }

unsigned frameBits(std::uint32_t lcrh) { return serialFrame(lcrh).bits(); }

std::vector<bool> frameLevels(std::uint8_t data, std::uint32_t lcrh) { return frameLevels(data, serialFrame(lcrh)); }

}  // namespace sim
