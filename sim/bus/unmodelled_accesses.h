#pragma once
// The per-run report of accesses to blocks the chip has but the simulator does not model: each
// distinct (block, offset, read or write) once, in the order first seen, with how often it came.
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

class UnmodelledAccesses {
public:
    struct Entry {
        std::string block;
        std::uint32_t offset;
        bool write;
        std::uint64_t count;

        std::string describe() const;  // e.g. "QEI0 +0x00C write, 3 times"
    };

    void record(const std::string& block, std::uint32_t offset, bool write);
    const std::vector<Entry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
};

}  // namespace sim
