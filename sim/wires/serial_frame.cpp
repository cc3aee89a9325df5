/*
 * Lays out a character as the line levels of its frame and converts parities to and from their
 * letters. frameLevels() takes the parity bit from parityLevel(), and one table serves both
 * directions of the letter lookup.
 */
#include "sim/wires/serial_frame.h"

#include <bit>

namespace sim {

namespace {

struct ParityLetter {
    char letter;
    Parity parity;
};
constexpr ParityLetter kParities[] = {
    {'N', Parity::None}, {'E', Parity::Even}, {'O', Parity::Odd}, {'M', Parity::Mark}, {'S', Parity::Space}};

}  // namespace

char parityLetter(Parity parity) {
    for (const ParityLetter& p : kParities)
        if (p.parity == parity) return p.letter;
    return 'N';
}

std::optional<Parity> parityOfLetter(char letter) {
    // The match is case-sensitive: 'e' gives nullopt.
    for (const ParityLetter& p : kParities)
        if (p.letter == letter) return p.parity;
    return std::nullopt;
}

std::string SerialFrame::text() const {
    return std::to_string(dataBits) + parityLetter(parity) + std::to_string(stopBits);
}

bool parityLevel(std::uint8_t data, unsigned dataBits, Parity parity) {
    // Bits above the data bits must not count: 0xC1 with 7 data bits is masked to 0x41, which has
    // two ones, so even parity sends 0 and odd parity 1.
    const bool oddOnes = (std::popcount(static_cast<unsigned>(data & ((1u << dataBits) - 1))) & 1) != 0;
    switch (parity) {
    case Parity::Even: return oddOnes;  // makes the count of ones even
    case Parity::Odd: return !oddOnes;
    case Parity::Mark: return true;
    case Parity::Space:
    case Parity::None: break;
    }
    return false;
}

std::vector<bool> frameLevels(std::uint8_t data, const SerialFrame& frame) {
    std::vector<bool> levels{false};  // start bit
    // Least significant bit first: 0x41 as 8N1 gives 0, then 1 0 0 0 0 0 1 0, then 1.
    for (unsigned n = 0; n < frame.dataBits; ++n) levels.push_back((data >> n) & 1);
    if (frame.parity != Parity::None) levels.push_back(parityLevel(data, frame.dataBits, frame.parity));
    levels.insert(levels.end(), frame.stopBits, true);
    return levels;
}

}  // namespace sim
