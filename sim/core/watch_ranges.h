#pragma once
// The debugger's watched ranges as one set that a memory hook asks about every access: sorted by
// start, with the furthest end of each prefix, so that a look-up walks back only over the
// ranges that can still reach the access. Ranges end by the top of the address space at the
// latest (ends are 64-bit), whatever their length says.
#include <cstdint>
#include <vector>

#include "sim/core/emulator.h"

namespace sim {

class WatchRanges {
public:
    using Access = Emulator::Access;
    struct Range {
        std::uint32_t address, length;
        Access access;
        auto operator<=>(const Range&) const = default;
    };

    // False when it was there already (insert) or not there (erase).
    bool insert(const Range& range);
    bool erase(const Range& range);

    bool empty() const { return ranges_.empty(); }
    bool watches(Access access) const { return counts_[index(access)] > 0 || counts_[index(Access::Either)] > 0; }
    // The range that an access of `size` bytes at `address` falls in, if any.
    const Range* find(std::uint32_t address, unsigned size, Access access) const;

private:
    static constexpr std::size_t index(Access a) { return static_cast<std::size_t>(a); }
    static std::uint64_t endOf(const Range& r) { return std::uint64_t{r.address} + r.length; }
    void updateReach(std::size_t from);

    std::vector<Range> ranges_;         // sorted
    std::vector<std::uint64_t> reach_;  // reach_[i]: the furthest end of ranges_[0..i]
    std::uint64_t lowest_ = 0;          // ranges_ spans [lowest_, reach_.back())
    unsigned counts_[3] = {};           // ranges by Access
};

}  // namespace sim
