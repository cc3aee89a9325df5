#pragma once
// The calling-context tree of a run, from the core's observer events: a node per call path (a
// function under the node that called it), with the instructions and cycles spent in the
// function itself on that path, the times it was called there and from which call sites, and the
// deepest the stack went in its own frame. The roots are the reset handler, each exception's
// handler (an exception is a root of its own, whatever it interrupted) and each thread that an
// exception return switched to.
//
// Calls and returns come from the blocks: a block that leaves LR at its own end with the Thumb
// bit set is a call (BL, BLX); a transfer to the return address of a frame on the stack, with
// the stack pointer back at or above the caller's, is a return (however made: BX LR, POP {PC},
// LDR PC); any other transfer into another function is a tail call, a child of the caller that
// returns where it does. An exception return to a frame other than the one its entry stacked
// switches threads: the interrupted thread's frames wait for a return to its own frame.
//
// Stack depths are bytes below the root's stack pointer (the reset handler's and the handlers':
// the initial main stack pointer; a thread's: its stack pointer when it first ran). A frame's
// deepest point is the lower of its function's own frame below the entry stack pointer (the
// image's call frames) and the stack pointer at the end of each of its blocks.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sim/core/execution_observer.h"
#include "sim/coverage/repeat_window.h"
#include "sim/dwarf/debug_info.h"
#include "sim/profile/function_table.h"

namespace sim::profile {

class CallTree : public ExecutionObserver {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    struct Node {
        std::uint32_t function = FunctionTable::kUnknown;
        std::uint32_t parent = kNone;                // kNone for a root
        unsigned exception = 0;                      // a root's: the exception it handles (0: a thread or reset)
        std::uint64_t instructions = 0, cycles = 0;  // in the function itself
        std::uint64_t calls = 0;                     // entries (a root's: each start or exception entry)
        std::uint32_t depth = 0;                     // the deepest stack of its frame, in bytes
        std::vector<std::pair<std::uint32_t, std::uint64_t>> callSites;  // end of the call, times
        std::vector<std::uint32_t> children;
    };

    // `initialSp` is the main stack pointer at reset (the vector table's first word).
    CallTree(const FunctionTable& functions, const dwarf::DebugInfo& info, std::uint32_t initialSp);

    void observe(std::span<const ExecutionEvent> events) override;
    // After the run (the core's events flushed to it): folds in the frames still open and trims
    // the cycles past `totalCycles` (the run's time, which ends inside its last instruction) from
    // the path that ran last.
    void finish(std::uint64_t totalCycles);

    const std::vector<Node>& nodes() const { return nodes_; }
    std::vector<std::uint32_t> roots() const;
    const FunctionTable& functions() const { return functions_; }

private:
    struct Frame {
        std::uint32_t node;
        std::uint32_t function;       // the node's
        std::uint32_t returnAddress;  // where its call returns (none for a root)
        std::uint32_t sp;             // the stack pointer at its call
        std::uint32_t lowest;         // the lowest stack pointer of this activation
        std::uint32_t reference;      // the root's stack pointer, depths are below it
        bool root;
        std::uint32_t exceptionFrame;  // an exception root's: where its entry stacked the frame
    };
    // How the previous event left off, for the block that follows.
    enum class After { Start, Straight, Transfer, Entry, Return };
    struct Pending {
        unsigned exception;
        std::uint32_t frame;
        std::uint64_t cycles;
    };
    // One per event of the batch, for Repeat windows.
    struct Record {
        std::uint32_t node;
        std::uint32_t callSite;  // a call entered the node at this event: its call site
    };

    void block(const ExecutionEvent& e);
    std::uint32_t enter(std::uint32_t start);  // the call site when a call (or tail call) entered a node
    std::uint32_t enterAfterEvent(std::uint32_t start);
    void call(std::uint32_t start, std::uint32_t returnAddress, std::uint32_t sp);
    std::uint32_t jump(std::uint32_t start, std::uint32_t sp);  // the call site when a tail call entered a node
    void pushFrame(std::uint32_t node, std::uint32_t function, std::uint32_t returnAddress, std::uint32_t sp,
                   std::uint32_t reference, bool root, std::uint32_t exceptionFrame);
    void popTo(std::size_t size);  // closes the frames above the first `size`
    void startRoot(std::uint32_t start, unsigned exception, std::uint32_t sp, std::uint32_t reference,
                   std::uint32_t exceptionFrame);
    void beginPending(std::uint32_t start);
    void exceptionReturn(std::uint32_t frame);
    bool replay(const ExecutionEvent& repeat, std::uint64_t times, std::span<const ExecutionEvent> recent,
                std::span<const Record> recentRecords, std::span<const ExecutionEvent> older,
                std::span<const Record> olderRecords, unsigned depth);
    void charge(std::uint32_t node, std::uint64_t instructions, std::uint64_t cycles);
    std::uint32_t child(std::uint32_t parent, std::uint32_t function);
    std::uint32_t root(unsigned exception, std::uint32_t function);
    std::uint32_t current();  // the node of the frame on top (a root for unknown code if none)
    void close(const Frame& frame);

    const FunctionTable& functions_;
    std::vector<std::uint32_t> frameBytes_;  // by function: its own frame below its entry stack pointer
    std::uint32_t initialSp_;
    std::vector<Node> nodes_;
    std::unordered_map<std::uint64_t, std::uint32_t> roots_;  // by exception and function
    std::vector<Frame> frames_;
    std::unordered_map<std::uint32_t, std::vector<Frame>> parked_;  // threads, by their exception frame
    After after_ = After::Start;
    std::uint32_t lastEnd_ = 0, lastSp_ = 0;
    bool lastCall_ = false;
    std::optional<Pending> pending_;
    std::uint32_t lastNode_ = kNone;  // the node charged last
    std::uint64_t charged_ = 0;       // cycles charged so far
    std::vector<Record> records_, olderRecords_;
    std::vector<ExecutionEvent> older_;
    std::array<std::vector<coverage::WindowPart>, coverage::kDeepestRepeat> windows_;  // one for each depth
};

}  // namespace sim::profile
