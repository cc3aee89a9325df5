/*
 * Answers for a memory access whether a watched range overlaps it. insert and erase find the place
 * by binary search, change ranges_ and the count for the access kind, then let updateReach renew
 * the prefix maxima from that place on. find needs both orders: starts that rise and a reach_ that
 * never falls.
 */
#include "sim/core/watch_ranges.h"

#include <algorithm>

namespace sim {

namespace {

constexpr std::uint64_t kAddressSpaceEnd = std::uint64_t{1} << 32;

bool covers(Emulator::Access watched, Emulator::Access access) {
    return watched == Emulator::Access::Either || watched == access;
}

}  // namespace

bool WatchRanges::insert(const Range& range) {
    const auto at = std::lower_bound(ranges_.begin(), ranges_.end(), range);
    if (at != ranges_.end() && *at == range) return false;
    const auto from = static_cast<std::size_t>(at - ranges_.begin());
    ranges_.insert(at, range);
    ++counts_[index(range.access)];
    updateReach(from);
    return true;
}

bool WatchRanges::erase(const Range& range) {
    const auto at = std::lower_bound(ranges_.begin(), ranges_.end(), range);
    if (at == ranges_.end() || *at != range) return false;
    const auto from = static_cast<std::size_t>(at - ranges_.begin());
    ranges_.erase(at);
    --counts_[index(range.access)];
    updateReach(from);
    return true;
}

void WatchRanges::updateReach(std::size_t from) {
    reach_.resize(ranges_.size());
    // Entries before `from` depend only on ranges before the change, so they stay valid. For
    // [0x100, 0x200) and [0x120, 0x130), reach_ is 0x200 twice: the long range still shows behind
    // the short one.
    for (std::size_t i = from; i < ranges_.size(); ++i)
        reach_[i] = std::max(i > 0 ? reach_[i - 1] : 0, std::min(endOf(ranges_[i]), kAddressSpaceEnd));
    lowest_ = ranges_.empty() ? 0 : ranges_.front().address;
}

const WatchRanges::Range* WatchRanges::find(std::uint32_t address, unsigned size, Access access) const {
    const std::uint64_t end = std::uint64_t{address} + size;
    if (ranges_.empty() || end <= lowest_ || address >= reach_.back()) return nullptr;
    // The ranges starting before the access ends; of those, the ones at the back may reach it.
    auto i = static_cast<std::size_t>(
        std::partition_point(ranges_.begin(), ranges_.end(), [&](const Range& r) { return r.address < end; }) -
        ranges_.begin());
    // Once reach_[i - 1] is at or below the address, no earlier range gets there either. With
    // those two ranges, an access at 0x180 passes over the second and returns the first. The
    // pointer leads into ranges_, so it does not outlive the next insert or erase.
    while (i > 0 && reach_[i - 1] > address) {
        const Range& r = ranges_[--i];
        if (endOf(r) > address && covers(r.access, access)) return &r;
    }
    return nullptr;
}

}  // namespace sim
