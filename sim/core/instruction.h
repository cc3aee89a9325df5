#pragma once
// A decoded Thumb instruction: what the executor needs to run it without looking at its encoding
// again. The decoder (decoder.cpp) fills one per instruction address, once; the run loop then
// calls its handler. Handlers are chosen for the instruction's form (operation, whether it sets
// flags, kind of operand), so they test nothing at run time that the encoding already fixed.
#include <cstdint>

namespace sim {

struct Core;
struct Instruction;

// Runs the instruction and gives the address of the next one. Core::pc is the instruction's own
// address while it runs.
using Handler = std::uint32_t (*)(Core&, const Instruction&);

struct Instruction {
    // Outside an IT block, and inside one: the 16-bit data-processing forms set the flags only
    // outside (ADDS outside is ADD inside), so the two may differ.
    Handler run = nullptr;
    Handler runInIt = nullptr;
    std::uint32_t address = 0;  // of the instruction
    std::uint32_t imm = 0;      // immediate, offset or precomputed address (the literal forms)
    std::uint32_t raw = 0;      // the encoding: first halfword in bits 15:0, second in 31:16
    std::uint8_t rd = 0, rn = 0, rm = 0, ra = 0;
    std::uint8_t size = 2;    // bytes: 2 or 4
    std::uint8_t cycles = 1;  // the cycles it takes as the timing table gives them (cycle_model.h)
    std::uint8_t shift = 0;   // shift type (alu.h Shift) of a shifted register operand
    std::uint8_t amount = 0;  // its amount, a second immediate (bit-field lsb), or LDM/STM's register count
    std::uint16_t list = 0;   // register list of LDM, STM, PUSH, POP; first register and count of VLDM/VSTM
    std::uint8_t flags = 0;   // kFlag* below
    std::uint8_t cond = 0;    // condition of B<cond>
    // The plain loop's label for the handler at this size (Core::plainLoopLabel), the address it
    // jumps to; its label for an entry not decoded while this one is not (Core::Core and
    // Core::forgetCode set it in the caches).
    const void* label = nullptr;

    static constexpr std::uint8_t kFlagBreakpoint = 1 << 0;   // a breakpoint is set at its address
    static constexpr std::uint8_t kFlagCountedLoop = 1 << 1;  // heads a loop whose passes can be counted at once
    static constexpr std::uint8_t kFlagAdd = 1 << 2;          // offset added (loads and stores), or variant bit
    static constexpr std::uint8_t kFlagIndex = 1 << 3;        // pre-indexed addressing
    static constexpr std::uint8_t kFlagWriteBack = 1 << 4;    // base register written back
    static constexpr std::uint8_t kFlagX = 1 << 5;            // the X / R / T / B variant of a DSP instruction
    static constexpr std::uint8_t kFlagY = 1 << 6;            // the second selector of SMLA<x><y> and friends
};

}  // namespace sim
