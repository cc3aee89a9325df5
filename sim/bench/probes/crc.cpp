// A table CRC: CRC-32 of a 1 KB buffer through its 256-entry table (byte loads, a table load,
// shifts and exclusive ors), over and over.
#include "sim/bench/probes/probe.h"

namespace {
constexpr unsigned kBytes = 1024;
constexpr unsigned kRounds = 16000;
std::uint32_t table[256];
std::uint8_t buffer[kBytes];
}  // namespace

extern "C" void SysTick_Handler() {}

int main() {
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    probe::Random random;
    for (std::uint8_t& b : buffer) b = static_cast<std::uint8_t>(random.next());
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned round = 0; round < kRounds; ++round)
        for (const std::uint8_t b : buffer) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    probeResult = ~crc;
    probe::exit();
}
