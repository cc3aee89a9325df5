// A plain loop: arithmetic in registers only (a pseudo-random sequence folded into a sum).
#include "sim/bench/probes/probe.h"

namespace {
constexpr unsigned kPasses = 20'000'000;
}  // namespace

extern "C" void SysTick_Handler() {}

int main() {
    probe::Random random;
    std::uint32_t sum = 0;
    for (unsigned pass = 0; pass < kPasses; ++pass) sum += random.next() >> (pass & 7);
    probeResult = sum;
    probe::exit();
}
