#include "tests/difftest/initial_state.h"

#include <array>
#include <cstring>

#include "tests/difftest/rng.h"

namespace difftest {
namespace {

// Keeps the state's numbers apart from the generator's, which start from the same seed.
constexpr std::uint64_t kStateSalt = 0x57A7'E5EE'D000'0001ull;

constexpr std::array<std::uint32_t, 10> kSpecialWords{0,          1,          0xFFFFFFFF, 0x80000000, 0x7FFFFFFF,
                                                      0x00008000, 0x00007FFF, 0x0000FFFF, 0x7F807F80, 0x80017FFF};
// +-0, +-1, +-infinity, quiet and signalling NaNs, the smallest and largest denormals and
// normals, 2^31, 0.5 and a value just below an integer.
constexpr std::array<std::uint32_t, 16> kSpecialFloats{
    0x00000000, 0x80000000, 0x3F800000, 0xBF800000, 0x7F800000, 0xFF800000, 0x7FC00000, 0x7F800001,
    0xFFC00001, 0x00000001, 0x807FFFFF, 0x00800000, 0x7F7FFFFF, 0x4F000000, 0x3F000000, 0x3F7FFFFF};
// The APSR's N Z C V Q and GE bits; FPSCR's writable bits (flags, AHP, DN, FZ, RMode, the
// cumulative exception bits).
constexpr std::uint32_t kApsrBits = 0xF80F0000;
constexpr std::uint32_t kFpscrFlags = 0xF000009F;
constexpr std::uint32_t kFpscrAhp = 1u << 26, kFpscrDn = 1u << 25, kFpscrFz = 1u << 24;
constexpr unsigned kFpscrRModeShift = 22;

std::uint32_t word(Rng& rng) {
    switch (rng.below(10)) {
    case 0:
    case 1: return rng.below(256);
    case 2:
    case 3: return rng.pick(kSpecialWords);
    case 4: return DT_SCRATCH + rng.below(DT_SCRATCH_BYTES);
    default: return rng.word();
    }
}

std::uint32_t single(Rng& rng) {
    switch (rng.below(10)) {
    case 0:
    case 1:
    case 2:
    case 3: return rng.pick(kSpecialFloats);
    case 4: {  // a small integer as a float
        const float f = static_cast<float>(static_cast<std::int32_t>(rng.below(2001)) - 1000);
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return bits;
    }
    default: return rng.word();
    }
}

}  // namespace

InitialState initialState(std::uint64_t seed, std::uint32_t ccr) {
    Rng rng(seed ^ kStateSalt);
    InitialState st;
    for (auto& r : st.r) r = word(rng);
    st.apsr = rng.word() & kApsrBits;
    for (auto& s : st.s) s = single(rng);
    st.fpscr = rng.word() & kFpscrFlags;
    if (rng.percent(40)) st.fpscr |= rng.below(4) << kFpscrRModeShift;
    if (rng.percent(20)) st.fpscr |= kFpscrFz;
    if (rng.percent(20)) st.fpscr |= kFpscrDn;
    if (rng.percent(20)) st.fpscr |= kFpscrAhp;
    st.memorySeed = rng.word() | 1;  // xorshift32 never leaves 0
    st.ccr = ccr;
    return st;
}

std::array<std::uint8_t, DT_STATE_BYTES> encode(const InitialState& state) {
    std::array<std::uint8_t, DT_STATE_BYTES> out{};
    const auto put = [&](unsigned offset, std::uint32_t value) {
        for (unsigned b = 0; b < 4; ++b) out[offset + b] = static_cast<std::uint8_t>(value >> (8 * b));
    };
    for (unsigned i = 0; i < state.r.size(); ++i) put(DT_ST_R0 + 4 * i, state.r[i]);
    put(DT_ST_APSR, state.apsr);
    for (unsigned i = 0; i < state.s.size(); ++i) put(DT_ST_S0 + 4 * i, state.s[i]);
    put(DT_ST_FPSCR, state.fpscr);
    put(DT_ST_MEMSEED, state.memorySeed);
    put(DT_ST_CCR, state.ccr);
    return out;
}

}  // namespace difftest
