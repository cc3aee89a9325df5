#pragma once
// Decoding of ARMv7E-M Thumb and Thumb-2 instructions with the FPv4-SP floating-point extension
// into the executor's form (instruction.h). Every encoding the architecture leaves undefined, the
// ARMv8-M additions among them, decodes to the UNDEFINED handler (a UsageFault UNDEFINSTR when
// executed); coprocessor instructions for any coprocessor but the FPU's CP10 and CP11 to a
// NOCP fault.
#include <cstdint>

#include "sim/core/instruction.h"

namespace sim {

// True when the first halfword starts a 32-bit instruction.
constexpr bool isWide(std::uint16_t first) { return (first >> 11) >= 0b11101; }

// Fills `into` for the instruction at `address` whose first halfwords are hw1 and hw2 (hw2 is
// ignored for a 16-bit instruction).
void decode(Instruction& into, std::uint32_t address, std::uint16_t hw1, std::uint16_t hw2);

}  // namespace sim
