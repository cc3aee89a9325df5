#pragma once
// How many times each instruction of flash and SRAM ran, from the core's blocks: a block
// [start, end) adds one at `start` and takes one away at `end`, so that the running sum over
// addresses gives each halfword's count, and a loop or period the core counted at once adds its
// passes the same way. The blocks that ended with a transfer at an address give the times the
// instruction before it branched away (a conditional branch's taken count).
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "board/regs/memory_map.h"
#include "sim/core/execution_observer.h"
#include "sim/coverage/repeat_window.h"

namespace sim::coverage {

class ExecutionCounts : public ExecutionObserver {
public:
    ExecutionCounts();

    void observe(std::span<const ExecutionEvent> events) override;

    // After the run (with the core's events flushed to it): the times the instruction at
    // `address` ran, and the times the instruction ending at `end` sent control elsewhere.
    std::uint64_t executions(std::uint32_t address) const;
    std::uint64_t transfersFrom(std::uint32_t end) const;

private:
    static constexpr std::size_t kFlashSlots = FLASH_SIZE / 2 + 1;  // a halfword each, and the end
    static constexpr std::size_t kSramSlots = SRAM_SIZE / 2 + 1;
    static constexpr std::size_t kNowhere = kFlashSlots + kSramSlots;  // addresses elsewhere
    static constexpr std::size_t kHistory = 256;                       // events kept for windows
    static std::size_t slot(std::uint32_t address) {
        if (address <= FLASH_SIZE) return address >> 1;
        if (address - SRAM_BASE <= SRAM_SIZE) return kFlashSlots + ((address - SRAM_BASE) >> 1);
        return kNowhere;
    }
    void add(std::uint32_t begin, std::uint32_t end, std::uint64_t times) {
        starts_[slot(begin)] += times;
        ends_[slot(end)] += times;
    }
    bool replay(const ExecutionEvent& repeat, std::uint64_t times, std::span<const ExecutionEvent> recent,
                std::span<const ExecutionEvent> older, unsigned depth);
    void sum() const;

    std::vector<std::uint64_t> starts_, ends_, cuts_;
    std::vector<ExecutionEvent> older_;
    std::array<std::vector<WindowPart>, kDeepestRepeat> windows_;  // one for each depth
    mutable std::vector<std::uint64_t> executions_;                // the running sums, made when first asked for
    mutable bool summed_ = false;
};

}  // namespace sim::coverage
