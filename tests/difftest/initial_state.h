#pragma once
// A stream's initial state, derived from its seed alone: r0-r12, the APSR flags and GE bits,
// s0-s31 (special values often: zeros, infinities, NaNs, denormals), FPSCR, the seed of the
// scratch memory's contents and the CCR trap bits. A regression case keeps only the seed.
#include <array>
#include <cstdint>

#include "tests/difftest/harness_layout.h"

namespace difftest {

struct InitialState {
    std::array<std::uint32_t, 13> r{};
    std::uint32_t apsr = 0;
    std::array<std::uint32_t, 32> s{};
    std::uint32_t fpscr = 0;
    std::uint32_t memorySeed = 1;
    std::uint32_t ccr = 0;
};

InitialState initialState(std::uint64_t seed, std::uint32_t ccr);
// The state as the harness's table holds it (DT_ST_* offsets).
std::array<std::uint8_t, DT_STATE_BYTES> encode(const InitialState& state);

}  // namespace difftest
