// The calling-context tree: from hand-made events on sample's functions (calls and returns, tail
// calls, exception handlers as roots, threads switched by an exception return, sleep, a pass
// repeated with a call in it, the stack's depth), and on real images the same per path whether
// the core ran every pass or counted, replayed, skipped and folded them.
#include "sim/profile/call_tree.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/coverage/observed_runs.h"

namespace sim::test {
namespace {

using profile::CallTree;
using profile::FunctionTable;
using Kind = ExecutionEvent::Kind;

constexpr std::uint32_t kTop = 0x20000200;  // the main stack's top in these events

// One block run once. sp is the stack pointer as the block ends, so a function's last block
// carries the value after its frame is released, and end is the address just past the block. With
// call set, end is also the address the callee will return to.
ExecutionEvent block(std::uint32_t start, std::uint32_t end, std::uint32_t sp, std::uint64_t instructions,
                     std::uint64_t cycles, bool call = false) {
    return {.kind = Kind::Block,
            .call = call,
            .start = start,
            .end = end,
            .sp = sp,
            .instructions = instructions,
            .cycles = cycles,
            .times = 1};
}

// The members initialise in the order declared, and each uses earlier ones: info needs path and
// image, functions needs image, and tree needs functions and info. Reordering them would hand a
// constructor an object not yet built.
struct Sample {
    std::string path = imagePath("sample");
    ElfImage image = ElfImage::load(path);
    dwarf::DebugInfo info = dwarf::DebugInfo::read(path, image);
    FunctionTable functions{image};
    CallTree tree{functions, info, kTop};

    // The result of findSymbol is dereferenced unchecked, so a name must exist in the sample
    // image.
    std::uint32_t at(const std::string& name) const { return image.findSymbol(name)->value; }
    std::uint32_t frame(const std::string& name) const { return info.frameBytes(at(name)); }
    // The node of the path of function names from a root, or none.
    const CallTree::Node* node(const std::vector<std::string>& path) const {
        // Walks down one level per name, starting at the roots. An empty path gives null, and if
        // siblings share a name the last one is taken.
        const auto& nodes = tree.nodes();
        // A copy, since it is replaced by the found node's children at each step.
        std::vector<std::uint32_t> level = tree.roots();
        const CallTree::Node* found = nullptr;
        for (const std::string& name : path) {
            found = nullptr;
            for (const std::uint32_t id : level)
                if (functions[nodes[id].function].name == name) found = &nodes[id];
            if (!found) return nullptr;
            level = found->children;
        }
        return found;
    }
};

TEST(CallTree, CallsAndReturnsMakeThePathsWithTheirCostsAndDepths) {
    Sample s;
    const std::uint32_t main = s.at("main"), delay = s.at("delayMs"), busy = s.at("busyWaitMillisecond");
    const std::uint32_t site = main + 0x10;  // where main's call returns
    // The stack grows down, so each nested frame is subtracted from its caller's stack pointer.
    const std::uint32_t inMain = kTop - s.frame("main"), inDelay = inMain - s.frame("delayMs");
    // The second delayMs block ends with inMain because its frame is gone by then, while
    // busyWaitMillisecond ends at inDelay, having taken no stack. The cycles add up to 7 + 3 + 4 +
    // 3 + 2 = 19, the total given to finish, so nothing is trimmed.
    s.tree.observe(std::vector{block(main, site, inMain, 5, 7, true), block(delay, delay + 4, inDelay, 2, 3, true),
                               block(busy, busy + 6, inDelay, 3, 4), block(delay + 4, delay + 8, inMain, 2, 3),
                               block(site, site + 4, inMain, 1, 2)});
    s.tree.finish(19);
    // Coming back to site resumes the existing main node; a second root here would mean the return
    // was not matched to its call.
    ASSERT_EQ(s.tree.roots().size(), 1u);
    const CallTree::Node* m = s.node({"main"});
    const CallTree::Node* d = s.node({"main", "delayMs"});
    const CallTree::Node* b = s.node({"main", "delayMs", "busyWaitMillisecond"});
    ASSERT_TRUE(m && d && b);
    // A node holds only its own cost: main's two blocks give 5 + 1 instructions and 7 + 2 cycles,
    // with nothing from delayMs added.
    EXPECT_EQ(m->instructions, 6u);
    EXPECT_EQ(m->cycles, 9u);
    EXPECT_EQ(d->instructions, 4u);
    EXPECT_EQ(d->cycles, 6u);
    EXPECT_EQ(b->cycles, 4u);
    EXPECT_EQ(d->calls, 1u);
    ASSERT_EQ(d->callSites.size(), 1u);
    EXPECT_EQ(d->callSites[0].first, site);
    EXPECT_EQ(m->depth, s.frame("main"));
    EXPECT_EQ(d->depth, kTop - inDelay);
    EXPECT_EQ(b->depth, kTop - inDelay);  // a leaf with no frame of its own
}

TEST(CallTree, ATailCallIsAChildThatReturnsWhereItsCallerDoes) {
    Sample s;
    const std::uint32_t main = s.at("main"), delay = s.at("delayMs"), busy = s.at("busyWaitMillisecond");
    const std::uint32_t site = main + 0x10;
    // delayMs's block is not marked as a call, yet the next block starts in another function,
    // which makes it a tail call. No return address is recorded for it, so arriving at site must
    // leave both busyWaitMillisecond and delayMs at once.
    s.tree.observe(std::vector{block(main, site, kTop, 1, 1, true), block(delay, delay + 4, kTop, 1, 1),
                               block(busy, busy + 6, kTop, 1, 1), block(site, site + 4, kTop, 1, 5)});
    ASSERT_NE(s.node({"main", "delayMs", "busyWaitMillisecond"}), nullptr);
    EXPECT_EQ(s.node({"main"})->cycles, 6u);  // back in main after busyWaitMillisecond's return
}

TEST(CallTree, AnExceptionHandlerIsARootOfItsOwn) {
    Sample s;
    const std::uint32_t main = s.at("main"), handler = s.at("IntDefaultHandler");
    // main has 8 bytes in use when interrupted, and the processor stacks a 32-byte exception frame
    // below them.
    const std::uint32_t frame = kTop - 8 - 32;
    // The Cut block stops at main + 6 and main resumes from that address after the Return, so its
    // cycles are 3 + 2 = 5. The handler's block ends with the frame already unstacked, hence kTop
    // - 8 again.
    s.tree.observe(std::vector{ExecutionEvent{.kind = Kind::Cut,
                                              .start = main,
                                              .end = main + 6,
                                              .sp = kTop - 8,
                                              .instructions = 3,
                                              .cycles = 3,
                                              .times = 1},
                               ExecutionEvent{.kind = Kind::Entry, .exception = 15, .sp = frame, .cycles = 12},
                               block(handler, handler + 2, kTop - 8, 1, 12),
                               ExecutionEvent{.kind = Kind::Return, .sp = frame},
                               block(main + 6, main + 10, kTop - 8, 2, 2)});
    const auto roots = s.tree.roots();
    ASSERT_EQ(roots.size(), 2u);
    const CallTree::Node* h = s.node({"IntDefaultHandler"});
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->exception, 15u);
    EXPECT_EQ(h->cycles, 24u);  // its entry's 12 cycles and its own
    EXPECT_EQ(h->calls, 1u);
    EXPECT_EQ(s.node({"main"})->cycles, 5u);
    // 40 bytes, taken from the Entry's stack pointer: the handler's own block ends only 8 bytes
    // below the top.
    EXPECT_EQ(h->depth, kTop - frame);  // below all it interrupted, its frame included
}

TEST(CallTree, AnExceptionReturnToAnotherFrameSwitchesThreads) {
    Sample s;
    const std::uint32_t main = s.at("main"), handler = s.at("IntDefaultHandler"), delay = s.at("delayMs");
    const std::uint32_t mainFrame = kTop - 40, threadFrame = 0x20000100;
    // One handler run that is entered on one stack and returns through a frame on another. Its
    // block ends at to + 32, the stack pointer once the frame at to is unstacked.
    const auto tick = [&](std::uint32_t from, std::uint32_t to) {
        return std::vector{ExecutionEvent{.kind = Kind::Entry, .exception = 15, .sp = from, .cycles = 12},
                           block(handler, handler + 2, to + 32, 1, 2), ExecutionEvent{.kind = Kind::Return, .sp = to}};
    };
    std::vector<ExecutionEvent> events{block(main, main + 4, kTop - 8, 1, 1)};
    for (const ExecutionEvent& e : tick(mainFrame, threadFrame)) events.push_back(e);
    events.push_back(block(delay, delay + 4, threadFrame + 32, 1, 1));  // a thread's first run
    // Returning to the frame main was interrupted with must find main's suspended path again, so
    // its cycles go on from 1 to 1 + 7 = 8.
    for (const ExecutionEvent& e : tick(threadFrame, mainFrame)) events.push_back(e);
    events.push_back(block(main + 4, main + 8, kTop - 8, 1, 7));  // main again, where it was
    s.tree.observe(events);
    EXPECT_NE(s.node({"delayMs"}), nullptr);  // the thread is a root
    EXPECT_EQ(s.node({"main"})->cycles, 8u);
    // Both entries land on one handler root, though they interrupted different threads.
    EXPECT_EQ(s.node({"IntDefaultHandler"})->calls, 2u);
}

TEST(CallTree, SleepIsACallOfItsOwnAndARepeatedPassMakesItsCallsAgain) {
    Sample s;
    const std::uint32_t main = s.at("main"), delay = s.at("delayMs");
    const std::uint32_t site = main + 0x10;
    // One pass is 2 + 2 + 1 = 5 instructions and cycles, the figures the Repeat carries. Nine
    // repeats after the pass that was run make ten, so delayMs gets 10 calls and 10 * 2 cycles,
    // and main 10 * (2 + 1). The sleep goes to a child of main and leaves main's 30 alone.
    s.tree.observe(std::vector{
        block(main, site, kTop, 2, 2, true), block(delay, delay + 4, kTop, 2, 2), block(site, main + 0x14, kTop, 1, 1),
        ExecutionEvent{.kind = Kind::Repeat, .start = main, .instructions = 5, .cycles = 5, .times = 9},
        ExecutionEvent{.kind = Kind::Sleep, .cycles = 1000}});
    EXPECT_EQ(s.node({"main", "delayMs"})->calls, 10u);
    EXPECT_EQ(s.node({"main", "delayMs"})->cycles, 20u);
    EXPECT_EQ(s.node({"main"})->cycles, 30u);
    const CallTree::Node* asleep = s.node({"main", "(asleep)"});
    ASSERT_NE(asleep, nullptr);
    EXPECT_EQ(asleep->cycles, 1000u);
}

TEST(CallTree, TheRunsEndTrimsTheLastInstructionsCycles) {
    Sample s;
    // The block is charged its full 10 cycles first; finish(7) then takes back the 3 that lie
    // beyond the end of the run.
    s.tree.observe(std::vector{block(s.at("main"), s.at("main") + 4, kTop, 2, 10)});
    s.tree.finish(7);  // the run ended inside the last instruction
    EXPECT_EQ(s.node({"main"})->cycles, 7u);
}

// Per path: instructions, cycles and calls.
std::map<std::string, std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> paths(const CallTree& tree) {
    std::map<std::string, std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> out;
    const auto& nodes = tree.nodes();
    for (std::uint32_t i = 0; i < nodes.size(); ++i) {
        // Built from the node up to its root by putting each name in front, so the key reads root
        // first. The exception number is part of each step, as in "IntDefaultHandler/15 ", which
        // keeps roots of one function under different exceptions apart.
        std::string path;
        for (std::uint32_t at = i; at != CallTree::kNone; at = nodes[at].parent)
            path = tree.functions()[nodes[at].function].name + "/" + std::to_string(nodes[at].exception) + " " + path;
        // A new key starts at zero, and nodes that give the same key are summed, so neither node
        // numbering nor creation order affects the comparison.
        auto& [instructions, cycles, calls] = out[path];
        instructions += nodes[i].instructions;
        cycles += nodes[i].cycles;
        calls += nodes[i].calls;
    }
    return out;
}

class TreesOnImages : public ::testing::TestWithParam<ObservedCase> {};

TEST_P(TreesOnImages, SamePathsAsRunningEveryPass) {
    const std::string path = imagePath(GetParam().image);
    const ElfImage image = ElfImage::load(path);
    const dwarf::DebugInfo info = dwarf::DebugInfo::read(path, image);
    const FunctionTable functions(image);
    // The first word of a Cortex-M vector table is the initial main stack pointer, which serves
    // here as kTop does above.
    const std::uint32_t top = image.loadedWord(0);
    CallTree everyPass(functions, info, top), counted(functions, info, top);
    runObserved(GetParam(), everyPass, false);
    runObserved(GetParam(), counted, true);
    // Whole maps are compared, so a path found in only one tree fails as surely as a differing
    // count. Depths and call sites are not part of it.
    EXPECT_EQ(paths(counted), paths(everyPass));
}

INSTANTIATE_TEST_SUITE_P(Images, TreesOnImages, ::testing::ValuesIn(observedCases()), [](const auto& info) {
    // The index keeps the names unique when an image appears in several cases, as GoogleTest
    // requires.
    return std::string(info.param.image) + "_" + std::to_string(info.index);
});

}  // namespace
}  // namespace sim::test
