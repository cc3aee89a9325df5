// The declarative register table: what each access kind does to reads and writes, bits a read
// clears, narrow stores, reset, and the rows it refuses.
#include "sim/peripherals/register_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace sim {
namespace {

// Builds small register tables row by row and checks how the row's fields decide what an access
// does. A row gives name, offset, reset value and writable bits, then optionally access kind,
// width, bits cleared by a read, and callbacks for read, write and peek. Tests go through read(),
// write(), writeLanes() and peek() as a program or debugger would, and use value() to reach the
// stored word without masks or callbacks. This first struct pairs one row with a write and the
// value expected afterwards.
struct AccessCase {
    const char* name;
    Register row;
    std::uint32_t written;
    std::uint32_t readsAfter;
};

TEST(RegisterTableTest, EachAccessKindActsOnlyOnItsWritableBits) {
    // The read-write row keeps 0xF0 outside its mask and takes 0xA inside it, giving 0xFA. The
    // write-one-to-clear row goes from 0x0F to 0x0F & ~0x05 = 0x0A. The eight-bit row drops the
    // upper part of 0x1234.
    const AccessCase cases[] = {
        {"read-write keeps the other bits", {"RW", 0x10, 0xF0, 0x0F}, 0xFFFF'FFFA, 0xFA},
        {"read-only ignores the write", {"RO", 0x10, 0xA5, 0, Access::ReadOnly}, 0xFFFF'FFFF, 0xA5},
        {"write-only reads 0", {"WO", 0x10, 0, 0xFF, Access::WriteOnly}, 0x12, 0},
        {"write-one-to-clear clears the ones written", {"W1C", 0x10, 0x0F, 0x0F, Access::WriteOneToClear}, 0x05, 0x0A},
        {"width hides the bits above it", {"W8", 0x10, 0xFF, 0xFF, Access::ReadWrite, 8}, 0x1234, 0x34},
    };
    for (const AccessCase& c : cases) {
        RegisterTable table({c.row});
        EXPECT_EQ(table.read(0x10), c.row.reset) << c.name;
        // True means that the offset has a row, not that anything changed: the read-only row
        // returns it too.
        EXPECT_TRUE(table.write(0x10, c.written));
        EXPECT_EQ(table.read(0x10), c.readsAfter) << c.name;
    }
}

TEST(RegisterTableTest, CallbacksSeeTheWriteAndComputeTheRead) {
    std::vector<std::uint32_t> writes;
    int reads = 0;
    // The 0 after the width is the read-to-clear mask; the two lambdas are the read and the write
    // callback.
    RegisterTable table({{"CB", 0x4, 0x3, 0xFF, Access::ReadWrite, 32, 0,
                          [&](std::uint32_t stored) {
                              ++reads;
                              return stored | 0x100;
                          },
                          [&](std::uint32_t written, std::uint32_t before) {
                              writes.push_back(written);
                              writes.push_back(before);
                          }}});
    EXPECT_EQ(table.read(0x4), 0x103u);
    table.write(0x4, 0xABCD);
    // The write callback gets the value as written, before the writable mask, and then the word
    // stored until now.
    EXPECT_EQ(writes, (std::vector<std::uint32_t>{0xABCD, 0x3}));
    // Storage holds 0xABCD & 0xFF. The 0x100 added by the read callback was never stored, and
    // value() does not run that callback, so the count below stays at 1.
    EXPECT_EQ(table.value(0x4), 0xCDu);
    EXPECT_EQ(reads, 1);
}

TEST(RegisterTableTest, ReadClearsItsBitsAfterReturningThem) {
    RegisterTable table({{"STATUS", 0x0, 0, 0x1, Access::ReadWrite, 32, 1u << 16}});
    // Bit 16 is outside the writable mask, so write() could not set it; value() returns a
    // reference and can.
    table.value(0x0) = (1u << 16) | 1u;
    EXPECT_EQ(table.read(0x0), (1u << 16) | 1u);
    EXPECT_EQ(table.read(0x0), 1u);
}

TEST(RegisterTableTest, PeekReadsWithoutSideEffects) {
    std::vector<std::uint32_t> fifo{7, 8};
    // FLAGS has a read callback alone, which peek may run. DATA pops on read, so it brings a
    // separate peek callback that looks at the front entry.
    RegisterTable table({
        {"STATUS", 0x0, 0, 0x1, Access::ReadWrite, 32, 1u << 16},
        {"FLAGS", 0x4, 0, 0, Access::ReadOnly, 8, 0, [](std::uint32_t) { return 0x1FFu; }},
        {"DATA",
         0x8,
         0,
         0,
         Access::ReadOnly,
         32,
         0,
         [&](std::uint32_t) {
             const std::uint32_t front = fifo.front();
             fifo.erase(fifo.begin());
             return front;
         },
         {},
         [&](std::uint32_t) { return fifo.front(); }},
        {"KEY", 0xC, 0, 0xFF, Access::WriteOnly},
    });
    table.value(0x0) = (1u << 16) | 1u;
    // Puts something in storage, so the 0 expected from KEY comes from its access kind and not
    // from an empty word.
    table.value(0xC) = 0x55;
    EXPECT_EQ(table.peek(0x0), (1u << 16) | 1u);
    EXPECT_EQ(table.peek(0x0), (1u << 16) | 1u) << "a peek clears nothing";
    EXPECT_EQ(table.peek(0x4), 0xFFu) << "computed as a read is, within the register's width";
    EXPECT_EQ(table.peek(0x8), 7u);
    EXPECT_EQ(table.peek(0x8), 7u) << "nothing popped";
    EXPECT_EQ(table.read(0x8), 7u);
    EXPECT_EQ(table.peek(0x8), 8u);
    EXPECT_EQ(table.peek(0xC), 0u) << "write-only reads 0";
    // An empty result sets a missing register apart from one that reads 0.
    EXPECT_EQ(table.peek(0x10), std::nullopt);
}

TEST(RegisterTableTest, ReadChangesNothingWithoutSideEffectsOrBitsToClear) {
    int pops = 0;
    RegisterTable table({
        {"STATUS", 0x0, 0, 0x1, Access::ReadWrite, 32, 1u << 16},
        {"FLAGS", 0x4, 0, 0, Access::ReadOnly, 8, 0, [](std::uint32_t) { return 0x1Fu; }},
        {"DATA",
         0x8,
         0,
         0,
         Access::ReadOnly,
         32,
         0,
         [&](std::uint32_t) { return std::uint32_t(++pops); },
         {},
         [&](std::uint32_t) { return std::uint32_t(pops + 1); }},
        {"KEY", 0xC, 0, 0xFF, Access::WriteOnly},
    });
    table.value(0x0) = 1u;
    // The answer depends on the stored word as well as on the row: the same register gives the
    // opposite answer once bit 16 is set.
    EXPECT_TRUE(table.readChangesNothing(0x0)) << "its read-to-clear bit is clear";
    table.value(0x0) = (1u << 16) | 1u;
    EXPECT_FALSE(table.readChangesNothing(0x0)) << "a read would clear bit 16";
    EXPECT_TRUE(table.readChangesNothing(0x4)) << "a read callback without a peek has no side effect";
    // The presence of a peek callback is what marks the read callback as having side effects. A
    // popping register declared without one would be reported as harmless.
    EXPECT_FALSE(table.readChangesNothing(0x8)) << "a register with a peek pops on read";
    EXPECT_TRUE(table.readChangesNothing(0xC));
    EXPECT_FALSE(table.readChangesNothing(0x10)) << "no register there";
    EXPECT_EQ(pops, 0) << "asking reads nothing";
}

TEST(RegisterTableTest, NarrowStoresMergeOnlyIntoPlainStoredRegisters) {
    int popped = 0;
    std::uint32_t pushed = 0;
    RegisterTable table({
        {"CTL", 0x0, 0x0300, 0xFFFF},
        {"DR", 0x4, 0, 0xFF, Access::ReadWrite, 32, 0,
         [&](std::uint32_t) { return static_cast<std::uint32_t>(++popped); },
         [&](std::uint32_t written, std::uint32_t) { pushed = written; }},
    });
    // The second argument is already in its byte lane and the third selects the lanes: (0x0300 &
    // ~0xFF) | 0x81 = 0x0381. The next store replaces the upper byte in the same way.
    table.writeLanes(0x0, 0x0000'0081, 0x0000'00FF);  // a byte store to CTL's low byte
    EXPECT_EQ(table.value(0x0), 0x0381u);
    table.writeLanes(0x0, 0x0000'0200, 0x0000'FF00);
    EXPECT_EQ(table.value(0x0), 0x0281u);
    table.value(0x4) = 0xEE;
    table.writeLanes(0x4, 0x41, 0xFF);  // a register with side effects on read is not read to merge
    EXPECT_EQ(pushed, 0x41u);
    // A merge that went through the read callback would have popped an entry.
    EXPECT_EQ(popped, 0);
}

TEST(RegisterTableTest, ResetRestoresEveryRowWithoutCallbacks) {
    int calls = 0;
    RegisterTable table(
        {{"A", 0x0, 0x11, 0xFF, Access::ReadWrite, 32, 0, {}, [&](auto, auto) { ++calls; }}, {"B", 0x8, 0x22, 0xFF}});
    table.write(0x0, 0);
    table.write(0x8, 0);
    table.reset();
    EXPECT_EQ(table.value(0x0), 0x11u);
    EXPECT_EQ(table.value(0x8), 0x22u);
    // The one call comes from the write to A above; reset() adds none.
    EXPECT_EQ(calls, 1);
}

TEST(RegisterTableTest, OffsetsWithoutARowAreNotServed) {
    RegisterTable table({{"A", 0x8, 0x5}});
    EXPECT_FALSE(table.read(0x4));
    EXPECT_FALSE(table.read(0x9));  // inside A's word but not aligned
    EXPECT_FALSE(table.read(0x100));
    EXPECT_FALSE(table.write(0xC, 1));
    // value() returns a reference and cannot report a missing row through its result, so it
    // throws.
    EXPECT_THROW(table.value(0x4), std::out_of_range);
}

TEST(RegisterTableTest, RefusesRowsThatContradictThemselvesOrEachOther) {
    // One broken rule per entry: word alignment, unique offsets, reset value and writable bits
    // within the width, no writable bits on a read-only row, and a width above zero.
    const std::vector<std::vector<Register>> bad = {
        {{"MISALIGNED", 0x2}},
        {{"A", 0x4}, {"B", 0x4}},
        {{"RESET_TOO_WIDE", 0x0, 0x100, 0, Access::ReadWrite, 8}},
        {{"WRITABLE_TOO_WIDE", 0x0, 0, 0x1FF, Access::ReadWrite, 8}},
        {{"READ_ONLY_WRITABLE", 0x0, 0, 1, Access::ReadOnly}},
        {{"NO_WIDTH", 0x0, 0, 0, Access::ReadWrite, 0}},
    };
    // The constructor throws, so no table with such rows ever exists to be used.
    for (const auto& rows : bad) EXPECT_THROW(RegisterTable{rows}, RegisterTableError) << rows.back().name;
}

}  // namespace
}  // namespace sim
