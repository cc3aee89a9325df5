#pragma once
// One character on a serial line: a start bit, 5 to 8 data bits (least significant first), an
// optional parity bit and one or two stop bits. Both ends of a line frame characters this way,
// whatever each calls its setting: a terminal "8N1", a UART its line control bits.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

enum class Parity : std::uint8_t { None, Even, Odd, Mark, Space };

struct SerialFrame {
    SerialFrame() : SerialFrame(8, Parity::None, 1) {}  // 8N1
    // Explicit, so that a bare number is never taken for a frame.
    explicit SerialFrame(unsigned dataBits, Parity parity, unsigned stopBits)
        : dataBits(dataBits), parity(parity), stopBits(stopBits) {}

    unsigned dataBits;
    Parity parity;
    unsigned stopBits;

    unsigned bits() const { return 1 + dataBits + (parity == Parity::None ? 0 : 1) + stopBits; }
    // As terminal programs write it: "8N1", "7E2".
    std::string text() const;
    bool operator==(const SerialFrame&) const = default;
};

// The letter of a parity in a frame's text (N, E, O, M or S), and the parity of a letter.
char parityLetter(Parity parity);
std::optional<Parity> parityOfLetter(char letter);

// The level of the parity bit that goes with `data` (its low `dataBits` bits); `parity` is not None.
bool parityLevel(std::uint8_t data, unsigned dataBits, Parity parity);

// Line level of each bit of the frame in the order sent (start bit low, stop bits high).
std::vector<bool> frameLevels(std::uint8_t data, const SerialFrame& frame);

}  // namespace sim
