#include "sim/bus/unmodelled_accesses.h"

#include <algorithm>
#include <cstdio>

namespace sim {

void UnmodelledAccesses::record(const std::string& block, std::uint32_t offset, bool write) {
    // Few distinct entries in a run: a linear search keeps them in the order first seen.
    const auto same = [&](const Entry& e) { return e.offset == offset && e.write == write && e.block == block; };
    if (const auto it = std::find_if(entries_.begin(), entries_.end(), same); it != entries_.end())
        ++it->count;
    else
        entries_.push_back({block, offset, write, 1});
}

std::string UnmodelledAccesses::Entry::describe() const {
    char text[64];
    std::snprintf(text, sizeof text, " +0x%03X %s, %llu %s", offset, write ? "write" : "read",
                  static_cast<unsigned long long>(count), count == 1 ? "time" : "times");
    return block + text;
}

}  // namespace sim
