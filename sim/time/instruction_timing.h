#pragma once
// The one timing figure of the simulated core: 5 system clock cycles for every 3 executed
// instructions (CPI 5/3). The 3-instruction busy-wait iteration then takes 5 cycles and its
// 3180 iterations 15,900 cycles, about one millisecond at 16 MHz, as on the chip.
#include <cstdint>

#include "sim/time/clock.h"

namespace sim {

inline constexpr Cycles kCyclesPerInstructionBlock = 5;
inline constexpr std::uint64_t kInstructionsPerBlock = 3;

// Time the first n instructions since a point take, counted from that point (rounded down).
constexpr Cycles cyclesOfInstructions(std::uint64_t n) {
    return n * kCyclesPerInstructionBlock / kInstructionsPerBlock;
}

// Instructions it takes to let at least `cycles` pass.
constexpr std::uint64_t instructionsForCycles(Cycles cycles) {
    return (cycles * kInstructionsPerBlock + kCyclesPerInstructionBlock - 1) / kCyclesPerInstructionBlock;
}

}  // namespace sim
