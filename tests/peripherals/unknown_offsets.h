#pragma once
// The check shared by the register-block models: an offset a block does not implement reads 0 and
// is reported with the value written, while an offset it implements is served without a report.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sim/peripherals/register_block.h"

namespace sim {

inline void expectReportsOnlyUnknownOffsets(RegisterBlock& block, std::uint32_t unknown, std::uint32_t known) {
    struct Access {
        bool write;
        std::uint32_t offset, value;
        bool operator==(const Access&) const = default;
    };
    std::vector<Access> seen;
    Subscription listening = block.unknownAccess.subscribe([&](const RegisterBlock::UnknownAccess& a) {
        seen.push_back({a.write, a.offset, a.value});
    });
    constexpr std::uint32_t kValue = 0x078E3AD1;
    EXPECT_EQ(block.read(unknown), 0u);
    block.write(unknown, kValue);
    block.read(known);
    listening.reset();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (Access{false, unknown, 0}));
    EXPECT_EQ(seen[1], (Access{true, unknown, kValue}));
}

}  // namespace sim
