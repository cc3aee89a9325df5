/*
 * Keeps watched ranges sorted by start and finds the first one that an access overlaps. add and
 * remove keep longest_ equal to the greatest length in the set, and hit uses it to bound how far
 * below the access its search begins.
 */
#include "sim/core/watch_set.h"

#include <algorithm>

namespace sim {

namespace {

bool covers(Emulator::Access watched, Emulator::Access access) {
    return watched == Emulator::Access::Either || watched == access;
}

}  // namespace

bool WatchSet::add(const Range& range) {
    // The sum is 64-bit so that it cannot wrap: 0xFFFFFFFC with length 4 ends exactly at the top
    // and is accepted, length 5 is refused.
    if (range.length == 0 || std::uint64_t{range.address} + range.length > 0x100000000ull) return false;
    if (std::find(ranges_.begin(), ranges_.end(), range) != ranges_.end()) return false;
    const auto at = std::upper_bound(ranges_.begin(), ranges_.end(), range.address,
                                     [](std::uint32_t address, const Range& r) { return address < r.address; });
    ranges_.insert(at, range);
    longest_ = std::max(longest_, range.length);
    return true;
}

bool WatchSet::remove(const Range& range) {
    const auto at = std::find(ranges_.begin(), ranges_.end(), range);
    if (at == ranges_.end()) return false;
    ranges_.erase(at);
    // The removed range may have been the longest, so the maximum is taken afresh from those left.
    longest_ = 0;
    for (const Range& r : ranges_) longest_ = std::max(longest_, r.length);
    return true;
}

// A range watching Either counts for reads and for writes, hence the test against the opposite
// kind.
bool WatchSet::watchesReads() const {
    return std::any_of(ranges_.begin(), ranges_.end(),
                       [](const Range& r) { return r.access != Emulator::Access::Write; });
}

bool WatchSet::watchesWrites() const {
    return std::any_of(ranges_.begin(), ranges_.end(),
                       [](const Range& r) { return r.access != Emulator::Access::Read; });
}

std::optional<WatchSet::Range> WatchSet::hit(std::uint32_t address, unsigned size, Emulator::Access access) const {
    // Ranges that may overlap [address, address + size) start after address - longest and
    // before address + size.
    const std::uint64_t end = std::uint64_t{address} + size;
    // With longest_ 0x10 and an access at 0x105, the search starts at 0xF5 and so finds [0xF8,
    // 0x108). Near address zero the start is held at 0, as the subtraction would wrap.
    const std::uint32_t from = address >= longest_ ? address - longest_ : 0;
    auto it = std::lower_bound(ranges_.begin(), ranges_.end(), from,
                               [](const Range& r, std::uint32_t a) { return r.address < a; });
    for (; it != ranges_.end() && it->address < end; ++it)
        if (std::uint64_t{it->address} + it->length > address && covers(it->access, access)) return *it;
    return std::nullopt;
}

}  // namespace sim
