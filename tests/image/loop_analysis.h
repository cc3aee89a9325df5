#pragma once
// Reading loops out of a function's disassembly.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image_facts.h"

namespace image {

// A loop closed by a backward branch: the instructions from the branch target to the branch.
struct Loop {
    std::uint32_t head;
    std::vector<Instruction> body;
};

std::vector<Loop> loopsIn(const std::vector<Instruction>& code);

// Loads, stores, pushes and pops (core and floating-point).
bool accessesMemory(const Instruction& instruction);

// Register operands in order ("r2, [r0], #4" gives r2, r0).
std::vector<std::string> registers(const Instruction& instruction);

// The instruction in code before addr that last set reg, if any.
std::optional<Instruction> lastWrite(const std::vector<Instruction>& code, std::uint32_t addr, const std::string& reg);

// Immediate of "mov(s|w|.w) rN, #imm", if the instruction is one.
std::optional<std::int64_t> movedImmediate(const Instruction& instruction);

// A counting loop: the register it counts in and how many times its body runs.
struct CountingLoop {
    std::string counter;
    std::int64_t passes;
};

// Runs a loop made only of "add counter, #step", "cmp counter, #limit or register" and the
// closing conditional branch, starting from the counter's value set before the loop in code.
// Returns nullopt, with the reason in why, for a loop of any other form.
std::optional<CountingLoop> runCountingLoop(const std::vector<Instruction>& code, const Loop& loop, std::string& why);

}  // namespace image
