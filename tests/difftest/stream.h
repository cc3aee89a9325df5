#pragma once
// A generated instruction stream: the Thumb encodings the harness runs between loading a
// stream's initial state and recording its final state.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace difftest {

struct Instruction {
    std::uint16_t first = 0;
    std::uint16_t second = 0;  // the second halfword of a 32-bit encoding
    bool wide = false;
    std::string_view group;  // the class it was drawn from, e.g. "dsp-simd"
    std::string_view form;   // what it is within the class, e.g. "uqadd16"
    unsigned bytes() const { return wide ? 4 : 2; }
};

inline Instruction t16(std::uint32_t halfword, std::string_view group, std::string_view form) {
    return {static_cast<std::uint16_t>(halfword), 0, false, group, form};
}
inline Instruction t32(std::uint32_t first, std::uint32_t second, std::string_view group, std::string_view form) {
    return {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(second), true, group, form};
}

struct Stream {
    std::uint64_t seed = 0;      // the state's seed (and the generator's, for a generated stream)
    std::uint32_t ccr = 0;       // the CCR trap bits (UNALIGN_TRP, DIV_0_TRP) it runs with
    bool endsUndefined = false;  // its last instruction is UNDEFINED on ARMv7-M
    std::vector<Instruction> instructions;

    std::vector<std::uint16_t> halfwords() const;
    unsigned bytes() const;
    // "group/form" of every instruction, each once, in order of first use.
    std::vector<std::string> forms() const;
};

}  // namespace difftest
