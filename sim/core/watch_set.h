#pragma once
// The debugger's watchpoints as one set of address intervals, each with the accesses it watches:
// an access is checked against it with one search, however many watchpoints there are.
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/core/emulator.h"

namespace sim {

class WatchSet {
public:
    struct Range {
        std::uint32_t address;  // first byte
        std::uint32_t length;   // bytes, at least 1; address + length never wraps past 0xFFFFFFFF
        Emulator::Access access;
        bool operator==(const Range&) const = default;
    };
    // False when the range is refused (empty, or wrapping past the top of the address space) or
    // the set already holds it (add) or does not (remove).
    bool add(const Range& range);
    bool remove(const Range& range);
    bool empty() const { return ranges_.empty(); }
    bool watchesReads() const;
    bool watchesWrites() const;
    // The range an access of `size` bytes at `address` touches, the one starting first if several.
    std::optional<Range> hit(std::uint32_t address, unsigned size, Emulator::Access access) const;

private:
    std::vector<Range> ranges_;  // sorted by address
    std::uint32_t longest_ = 0;  // the longest length: how far back a search must look
};

}  // namespace sim
