#pragma once
// A set of exception numbers below N, kept in 64-bit words: the questions the core asks of the
// pending and active exceptions before every chunk (is any pending, which is active) cost a few
// word operations rather than a look at each of the chip's 155 exceptions.
#include <array>
#include <bit>
#include <cstdint>

namespace sim {

template <unsigned N>
class ExceptionSet {
public:
    bool operator[](unsigned exception) const { return (words_[exception / kBits] >> (exception % kBits)) & 1u; }
    void set(unsigned exception, bool member = true) {
        const std::uint64_t bit = std::uint64_t{1} << (exception % kBits);
        std::uint64_t& word = words_[exception / kBits];
        word = member ? word | bit : word & ~bit;
    }
    void reset(unsigned exception) { set(exception, false); }
    void reset() { words_.fill(0); }
    unsigned count() const {
        unsigned members = 0;
        for (const std::uint64_t word : words_) members += static_cast<unsigned>(std::popcount(word));
        return members;
    }
    // Calls visit(exception) for each member, lowest number first.
    template <typename Visit>
    void forEach(Visit&& visit) const {
        for (unsigned w = 0; w < kWords; ++w)
            for (std::uint64_t bits = words_[w]; bits != 0; bits &= bits - 1)
                visit(w * kBits + static_cast<unsigned>(std::countr_zero(bits)));
    }

private:
    static constexpr unsigned kBits = 64;
    static constexpr unsigned kWords = (N + kBits - 1) / kBits;
    std::array<std::uint64_t, kWords> words_{};
};

}  // namespace sim
