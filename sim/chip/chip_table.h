#pragma once
// The TM4C123GH6PM as a table: one row for every block of its address map, giving the model that
// serves it (or none, for the stand-in that reads 0 and reports each access), its interrupt lines
// and the clock gate whose run-mode bit and ready bit it answers behind. The chip builds, maps,
// wires, gates and resets its blocks from this table alone; a new block is its model's folder
// under sim/peripherals and its row here.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "sim/peripherals/block.h"
#include "sim/peripherals/sysctl/sysctl.h"

namespace sim {

// Builds the model of a block: each model's `build`.
using BlockModel = std::unique_ptr<Block> (*)(const BlockSite& site);

// The run-mode gating bit (RCGC<kind> bit `instance`) and ready bit (PR<kind>) of a block.
struct ClockGate {
    SysCtl::Kind kind;
    unsigned instance;
};

struct BlockRow {
    const char* name;  // as the datasheet names the block: "UART0", "GPIO Port A"
    std::uint32_t base;
    BlockModel model;  // nullptr: not modelled
    // The NVIC interrupt number of each of the block's lines, line 0 first.
    std::vector<unsigned> interrupts = {};
    std::optional<ClockGate> gate = std::nullopt;  // none: always clocked
    std::uint32_t size = kBlockPage;

    static constexpr std::uint32_t kBlockPage = 0x1000;  // every peripheral owns a 4 KB page
};

std::span<const BlockRow> chipTable();

}  // namespace sim
