// The times each instruction ran: from hand-made events (blocks, loops counted at once, the
// windows a Repeat stands for), and on real images the same whether the core ran every pass or
// counted, replayed, skipped and folded them.
#include "sim/coverage/execution_counts.h"

#include <gtest/gtest.h>

#include "tests/coverage/observed_runs.h"

namespace sim::test {
namespace {

using coverage::ExecutionCounts;
using Kind = ExecutionEvent::Kind;

ExecutionEvent block(std::uint32_t start, std::uint32_t end, std::uint64_t instructions, std::uint64_t times = 1) {
    return {.kind = Kind::Block,
            .start = start,
            .end = end,
            .instructions = instructions,
            .cycles = instructions,
            .times = times};
}

ExecutionEvent cut(std::uint32_t start, std::uint32_t end, std::uint64_t instructions) {
    ExecutionEvent e = block(start, end, instructions);
    e.kind = Kind::Cut;
    return e;
}

ExecutionEvent repeat(std::uint32_t start, std::uint64_t instructions, std::uint64_t times) {
    return {.kind = Kind::Repeat, .start = start, .instructions = instructions, .cycles = instructions, .times = times};
}

std::vector<std::uint64_t> countsOf(const ExecutionCounts& counts, std::uint32_t from, std::uint32_t to) {
    std::vector<std::uint64_t> out;
    for (std::uint32_t at = from; at < to; at += 2) out.push_back(counts.executions(at));
    return out;
}

struct EventsCase {
    const char* name;
    std::vector<std::vector<ExecutionEvent>> batches;  // handed over one after the other
    std::vector<std::uint64_t> expected;               // halfwords 0x100 to 0x110
};

void PrintTo(const EventsCase& c, std::ostream* os) { *os << c.name; }

class FromEvents : public ::testing::TestWithParam<EventsCase> {};

TEST_P(FromEvents, CountEachHalfword) {
    ExecutionCounts counts;
    for (const auto& batch : GetParam().batches) counts.observe(batch);
    EXPECT_EQ(countsOf(counts, 0x100, 0x110), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Events, FromEvents,
    ::testing::Values(
        EventsCase{"blocks", {{block(0x100, 0x106, 3), block(0x104, 0x10A, 3)}}, {1, 1, 2, 1, 1, 0, 0, 0}},
        EventsCase{"block run several times", {{block(0x100, 0x104, 4, 2)}}, {2, 2, 0, 0, 0, 0, 0, 0}},
        EventsCase{"loop counted at once",
                   {{block(0x100, 0x108, 4),
                     {.kind = Kind::Loop, .start = 0x104, .end = 0x108, .instructions = 2, .cycles = 4, .times = 10}}},
                   {1, 1, 11, 11, 0, 0, 0, 0}},
        EventsCase{"repeat of a whole pass",
                   {{block(0x100, 0x104, 2), block(0x104, 0x108, 2), repeat(0x100, 4, 5)}},
                   {6, 6, 6, 6, 0, 0, 0, 0}},
        // An idle period from 0x104 round to 0x104: the block before it from there on, and the cut.
        EventsCase{"repeat beginning inside a block",
                   {{block(0x100, 0x108, 4), cut(0x100, 0x104, 2), repeat(0x104, 4, 3)}},
                   {5, 5, 4, 4, 0, 0, 0, 0}},
        // The last time of the block whole, the end of the time before from 0x104 on.
        EventsCase{"repeat beginning inside a block run several times",
                   {{block(0x100, 0x108, 12, 3), cut(0x100, 0x104, 2), repeat(0x104, 8, 2)}},
                   {8, 8, 7, 7, 0, 0, 0, 0}},
        // A period that takes in the passes the core folded into a Repeat before it, the first
        // of them from 0x102 on.
        EventsCase{"repeat over a folded pass",
                   {{block(0x100, 0x104, 2), repeat(0x100, 2, 4), cut(0x100, 0x102, 1), repeat(0x102, 4, 10)}},
                   {26, 25, 0, 0, 0, 0, 0, 0}},
        EventsCase{"window in the batch before",
                   {{block(0x100, 0x104, 2), block(0x108, 0x10C, 2)}, {repeat(0x108, 2, 7)}},
                   {1, 1, 0, 0, 8, 8, 0, 0}},
        EventsCase{
            "window that is not there", {{block(0x100, 0x104, 2), repeat(0x100, 9, 7)}}, {1, 1, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

TEST(TakenBranches, CountTransfersButNotCuts) {
    ExecutionCounts counts;
    counts.observe(std::vector{block(0x100, 0x108, 4, 3), cut(0x100, 0x108, 4), block(0x100, 0x104, 2),
                               ExecutionEvent{.kind = Kind::Loop, .start = 0x100, .end = 0x108, .times = 5}});
    EXPECT_EQ(counts.transfersFrom(0x108), 3u + 5u);
    EXPECT_EQ(counts.transfersFrom(0x104), 1u);
    EXPECT_EQ(counts.executions(0x106), 9u);
}

class CountsOnImages : public ::testing::TestWithParam<ObservedCase> {};

TEST_P(CountsOnImages, SameCountsAsRunningEveryPass) {
    ExecutionCounts everyPass, counted;
    runObserved(GetParam(), everyPass, false);
    runObserved(GetParam(), counted, true);
    const ElfImage image = ElfImage::load(imagePath(GetParam().image));
    std::uint64_t ran = 0;
    for (const ElfImage::Symbol& s : image.symbols()) {
        if (!s.function) continue;
        for (std::uint32_t at = s.value; at < s.value + s.size; at += 2) {
            ASSERT_EQ(counted.executions(at), everyPass.executions(at)) << s.display << " at 0x" << std::hex << at;
            ASSERT_EQ(counted.transfersFrom(at + 2), everyPass.transfersFrom(at + 2)) << std::hex << at;
            ran += everyPass.executions(at);
        }
    }
    EXPECT_GT(ran, 0u);
}

INSTANTIATE_TEST_SUITE_P(Images, CountsOnImages, ::testing::ValuesIn(observedCases()), [](const auto& info) {
    return std::string(info.param.image) + "_" + std::to_string(info.index);
});

}  // namespace
}  // namespace sim::test
