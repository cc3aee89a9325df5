#pragma once
// The register contract of a block model, checked against a table of what the datasheet gives:
// each register reads its reset value, keeps exactly its writable bits when all ones and then all
// zeros are written, and every other word offset of the block's page reads 0 and is reported
// (the bus turns the report into a fault). Each register is checked on a fresh block, so a write
// with side effects cannot spoil the next row.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "sim/peripherals/register_block.h"

namespace sim {

struct ExpectedRegister {
    enum class Kind {
        Stored,           // a write stores the writable bits
        ReadOnly,         // a write changes nothing
        WriteOnly,        // reads 0 whatever is written
        WriteOneToClear,  // writing 1 clears a writable bit
        Live,             // what it reads depends on the block's state: only the reset value is checked
    };
    const char* name;
    std::uint32_t offset;
    std::uint32_t reset;
    std::uint32_t writable = 0;
    Kind kind = Kind::Stored;
};

using BlockFactory = std::function<std::unique_ptr<RegisterBlock>()>;

// `settle` runs after each write, for a block that takes its writes some time later (a register
// in a clock domain of its own).
inline void expectRegisterContract(const BlockFactory& make, std::span<const ExpectedRegister> expected,
                                   std::uint32_t pageBytes = 0x1000, const std::function<void()>& settle = {}) {
    struct Access {
        bool write;
        std::uint32_t offset, value;
    };
    const auto watch = [](RegisterBlock& block, std::vector<Access>& seen) {
        return block.unknownAccess.subscribe([&seen](const RegisterBlock::UnknownAccess& a) {
            seen.push_back({a.write, a.offset, a.value});
        });
    };
    using Kind = ExpectedRegister::Kind;
    std::set<std::uint32_t> listed;
    for (const ExpectedRegister& r : expected) {
        SCOPED_TRACE(std::string(r.name) + " at offset 0x" + [&] {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%03X", r.offset);
            return std::string(hex);
        }());
        EXPECT_TRUE(listed.insert(r.offset).second) << "listed twice";
        const std::unique_ptr<RegisterBlock> block = make();
        std::vector<Access> seen;
        const Subscription watching = watch(*block, seen);
        EXPECT_EQ(block->read(r.offset), r.reset) << "reset value";
        block->write(r.offset, 0xFFFFFFFF);
        if (settle) settle();
        const std::uint32_t afterOnes = block->read(r.offset);
        block->write(r.offset, 0);
        if (settle) settle();
        const std::uint32_t afterZeros = block->read(r.offset);
        switch (r.kind) {
        case Kind::Stored:
            EXPECT_EQ(afterOnes, (r.reset & ~r.writable) | r.writable) << "after writing all ones";
            EXPECT_EQ(afterZeros, r.reset & ~r.writable) << "after writing all zeros";
            break;
        case Kind::ReadOnly:
            EXPECT_EQ(afterOnes, r.reset) << "after writing all ones";
            EXPECT_EQ(afterZeros, r.reset) << "after writing all zeros";
            break;
        case Kind::WriteOnly:
            EXPECT_EQ(afterOnes, 0u) << "after writing all ones";
            EXPECT_EQ(afterZeros, 0u) << "after writing all zeros";
            break;
        case Kind::WriteOneToClear:
            EXPECT_EQ(afterOnes, r.reset & ~r.writable) << "after writing all ones";
            EXPECT_EQ(afterZeros, r.reset & ~r.writable) << "after writing all zeros";
            break;
        case Kind::Live: break;
        }
        EXPECT_TRUE(seen.empty()) << "an access to a listed register was reported as unknown";
    }

    // Every other word of the page: reads 0 and is reported, reads and writes alike.
    const std::unique_ptr<RegisterBlock> block = make();
    std::vector<Access> seen;
    const Subscription watching = watch(*block, seen);
    constexpr std::uint32_t kValue = 0xA5A5A5A5;
    for (std::uint32_t offset = 0; offset < pageBytes; offset += 4) {
        if (listed.count(offset)) continue;
        seen.clear();
        EXPECT_EQ(block->read(offset), 0u) << "reserved offset 0x" << std::hex << offset;
        block->write(offset, kValue);
        ASSERT_EQ(seen.size(), 2u) << "reserved offset 0x" << std::hex << offset << " not reported";
        EXPECT_FALSE(seen[0].write);
        EXPECT_EQ(seen[0].offset, offset);
        EXPECT_TRUE(seen[1].write);
        EXPECT_EQ(seen[1].offset, offset);
        EXPECT_EQ(seen[1].value, kValue);
    }
}

}  // namespace sim
