// Floating point: an oscillator integrated step by step (semi-implicit Euler keeps its energy
// bounded, so the numbers stay normal), with a division and a square root now and then (VFMA,
// VMUL, VADD, VDIV, VSQRT).
#include <cmath>

#include "sim/bench/probes/probe.h"

namespace {
constexpr unsigned kSteps = 12'000'000;
constexpr unsigned kEvery = 16;
}  // namespace

extern "C" void SysTick_Handler() {}

int main() {
    float x = 1.0f, v = 0.0f, energy = 0.0f;
    const float dt = 0.001f, k = 4.0f;
    for (unsigned step = 0; step < kSteps; ++step) {
        v -= k * x * dt;
        x += v * dt;
        if (step % kEvery == 0) energy += std::sqrt(x * x + v * v) / (1.0f + energy);
    }
    probeResult = static_cast<std::uint32_t>(energy * 1000.0f);
    probe::exit();
}
