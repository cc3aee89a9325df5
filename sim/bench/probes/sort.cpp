// Sorting: insertion sort of 1024 pseudo-random words, again and again (loads, stores, compares
// and branches, with the array in SRAM).
#include "sim/bench/probes/probe.h"

namespace {
constexpr unsigned kWords = 1024;
constexpr unsigned kRounds = 30;
std::uint32_t values[kWords];
}  // namespace

extern "C" void SysTick_Handler() {}

int main() {
    probe::Random random;
    std::uint32_t check = 0;
    for (unsigned round = 0; round < kRounds; ++round) {
        for (std::uint32_t& v : values) v = random.next();
        for (unsigned i = 1; i < kWords; ++i) {
            const std::uint32_t v = values[i];
            unsigned j = i;
            for (; j > 0 && values[j - 1] > v; --j) values[j] = values[j - 1];
            values[j] = v;
        }
        check += values[kWords / 2];
    }
    probeResult = check;
    probe::exit();
}
