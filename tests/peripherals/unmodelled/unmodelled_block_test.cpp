// The stand-in for a block the chip has but the simulator does not model.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "board/regs/sysctl.h"
#include "tests/board/board_fixture.h"

namespace sim {
namespace {

using test::BoardTest;

// Blocks the chip has but the simulator does not model read 0, take writes and are listed with
// their counts; their clocks still gate them; addresses the chip does not decode still fault.
TEST_F(BoardTest, UnmodelledBlocksAnswerBehindTheirClocksAndAreListed) {
    struct Block {
        const char* name;
        std::uint32_t base;
        std::uint32_t rcgc, bit;  // the per-peripheral gating register and bit
    };
    const Block blocks[] = {
        {"QEI0", 0x4002C000, RCGCQEI, 1u << 0},
        {"QEI1", 0x4002D000, RCGCQEI, 1u << 1},
        {"CAN1", 0x40041000, RCGCCAN, 1u << 1},
        {"CAN0", 0x40040000, RCGCCAN, 1u << 0},
        {"Analog Comparators", 0x4003C000, RCGCACMP, 1u << 0},
    };
    for (const Block& b : blocks) {
        SCOPED_TRACE(b.name);
        Board fresh;
        const Bus::Region* region = fresh.bus.find(b.base);
        if (!region) {
            ADD_FAILURE() << "not mapped";
            continue;
        }
        const auto& entries = fresh.chip.blocks();
        if (std::any_of(entries.begin(), entries.end(),
                        [&](const Chip::Entry& e) { return e.row.name == std::string_view(b.name) && e.modelled(); }))
            continue;  // a model of its own serves it now
        fresh.bus.read(b.base + 0x10);
        ASSERT_EQ(fresh.bus.faults().size(), 1u) << "an unclocked block faults";
        EXPECT_EQ(fresh.bus.faults()[0].kind, BusFault::Kind::Unclocked);
        EXPECT_TRUE(fresh.bus.unmodelled.entries().empty());

        fresh.bus.write(SYSCTL_BASE + b.rcgc, b.bit);
        fresh.clock.advanceByCycles(SysCtl::kSettleCycles);
        fresh.bus.write(b.base + 0x10, 0x1234);
        EXPECT_EQ(fresh.bus.read(b.base + 0x10), 0u);
        fresh.bus.write(b.base + 0x10, 0x5678);
        EXPECT_EQ(fresh.bus.faults().size(), 1u);
        const auto& accesses = fresh.bus.unmodelled.entries();
        ASSERT_EQ(accesses.size(), 2u);
        EXPECT_EQ(accesses[0].block, b.name);
        EXPECT_EQ(accesses[0].offset, 0x10u);
        EXPECT_TRUE(accesses[0].write);
        EXPECT_EQ(accesses[0].count, 2u);
        EXPECT_FALSE(accesses[1].write);
        EXPECT_EQ(accesses[1].count, 1u);
    }
}

TEST_F(BoardTest, BlocksWithoutAClockGateAnswerFromReset) {
    constexpr std::uint32_t kSystemException = 0x400F9000;
    board.bus.read(kSystemException + 0x008);
    EXPECT_TRUE(board.bus.faults().empty());
    ASSERT_EQ(board.bus.unmodelled.entries().size(), 1u);
    EXPECT_EQ(board.bus.unmodelled.entries()[0].describe(), "System Exception +0x008 read, 1 time");
}

TEST_F(BoardTest, AddressesBetweenTheChipsBlocksStillFault) {
    for (const std::uint32_t address : {0x40014000u, 0x40042000u, 0x40060000u, 0x400FA000u}) {
        board.bus.read(address);
        ASSERT_FALSE(board.bus.faults().empty());
        EXPECT_EQ(board.bus.faults().back().kind, BusFault::Kind::Unmapped) << std::hex << address;
    }
    EXPECT_TRUE(board.bus.unmodelled.entries().empty());
}

}  // namespace
}  // namespace sim
