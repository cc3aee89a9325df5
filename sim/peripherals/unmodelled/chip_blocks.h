#pragma once
// Every peripheral block of the TM4C123GH6PM's address map with its clock gate, so that the board
// can stand in for each one it has no model of.
#include <cstdint>
#include <optional>
#include <span>

#include "sim/peripherals/sysctl/sysctl.h"

namespace sim {

struct ChipBlock {
    const char* name;
    std::uint32_t base;  // of its 4 KB page
    // The clock that gates it; none: always clocked.
    std::optional<SysCtl::Kind> kind;
    unsigned instance = 0;
};

std::span<const ChipBlock> chipBlocks();

}  // namespace sim
