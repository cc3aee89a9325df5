#pragma once
// The generator's pseudo-random numbers: SplitMix64, so that a seed gives the same stream on
// every host and with every standard library.
#include <cstdint>

namespace difftest {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint32_t word() { return static_cast<std::uint32_t>(next() >> 32); }
    // 0 .. n-1; n > 0.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
    // lo .. hi inclusive.
    std::uint32_t range(std::uint32_t lo, std::uint32_t hi) { return lo + below(hi - lo + 1); }
    bool percent(unsigned p) { return below(100) < p; }
    bool coin() { return (next() & 1) != 0; }
    // An element of an array or span (which must outlive the reference).
    template <typename Items>
    const auto& pick(const Items& items) {
        return items[below(static_cast<std::uint32_t>(items.size()))];
    }

private:
    std::uint64_t state_;
};

// The seed of stream `index` of a run started from `base`.
inline std::uint64_t streamSeed(std::uint64_t base, std::uint64_t index) {
    Rng rng(base ^ (index * 0xD1B54A32D192ED03ull));
    return rng.next();
}

}  // namespace difftest
