// Calls: the naive recursive Fibonacci numbers (BL, PUSH, POP and the returns through them).
#include "sim/bench/probes/probe.h"

namespace {
[[gnu::noinline]] std::uint32_t fibonacci(std::uint32_t n) { return n < 2 ? n : fibonacci(n - 1) + fibonacci(n - 2); }
constexpr std::uint32_t kN = 32;
}  // namespace

extern "C" void SysTick_Handler() {}

int main() {
    probeResult = fibonacci(kN);
    probe::exit();
}
