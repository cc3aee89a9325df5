// Copying memory: 8 KB back and forth between two SRAM buffers a word at a time (a load and a
// store a word).
#include "sim/bench/probes/probe.h"

namespace {
constexpr unsigned kWords = 2048;
constexpr unsigned kRounds = 4000;
std::uint32_t from[kWords], to[kWords];

[[gnu::noinline]] void copy(std::uint32_t* __restrict out, const std::uint32_t* __restrict in) {
    for (unsigned i = 0; i < kWords; ++i) {
        asm volatile("" ::: "memory");  // one word a pass: the compiler does not turn it into a call
        out[i] = in[i];
    }
}
}  // namespace

extern "C" void SysTick_Handler() {}

int main() {
    for (unsigned i = 0; i < kWords; ++i) from[i] = i;
    for (unsigned round = 0; round < kRounds; ++round) {
        copy(to, from);
        copy(from, to);
    }
    probeResult = to[kWords - 1];
    probe::exit();
}
