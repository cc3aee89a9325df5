/*
 * Turns the core's events into execution counts for each halfword. observe only notes where blocks
 * start and end, expanding a Repeat through replay into the events it stands for; the sums wait
 * until executions asks for them. older_ carries the latest events from batch to batch, so that a
 * Repeat early in a batch still finds its window.
 */
#include "sim/coverage/execution_counts.h"

#include "sim/coverage/repeat_window.h"

namespace sim::coverage {

// The one slot more, at kNowhere, takes addresses outside flash and SRAM, so add needs no check.
ExecutionCounts::ExecutionCounts()
    : starts_(kNowhere + 1), ends_(kNowhere + 1), cuts_(kNowhere + 1), executions_(kNowhere + 1) {}

void ExecutionCounts::observe(std::span<const ExecutionEvent> events) {
    using Kind = ExecutionEvent::Kind;
    summed_ = false;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const ExecutionEvent& e = events[i];
        switch (e.kind) {
        case Kind::Block: add(e.start, e.end, e.times); break;
        case Kind::Cut:
            add(e.start, e.end, 1);
            ++cuts_[slot(e.end)];
            break;
        case Kind::Loop: add(e.start, e.end, e.times); break;
        // Without its window the code still ran at least once: its lines show as run all the same.
        case Kind::Repeat: replay(e, e.times, events.first(i), older_, 0); break;
        default: break;
        }
    }
    // Only after the loop, since replay takes older_ to be the events before this batch.
    keepHistory<ExecutionEvent>(older_, events, kHistory);
}

bool ExecutionCounts::replay(const ExecutionEvent& repeat, std::uint64_t times, std::span<const ExecutionEvent> recent,
                             std::span<const ExecutionEvent> older, unsigned depth) {
    using Kind = ExecutionEvent::Kind;
    if (depth == kDeepestRepeat) return false;
    // One vector for each depth: a nested replay fills its own while this one is still being
    // walked.
    std::vector<WindowPart>& parts = windows_[depth];
    if (!repeatWindow(repeat, recent, older, parts)) return false;
    for (const WindowPart& part : parts) {
        const ExecutionEvent& e = part.older ? older[part.index] : recent[part.index];
        if (e.kind == Kind::Repeat) {
            const Before earlier = before(part, recent, older);
            if (part.units != 0 && !replay(e, part.units * times, earlier.recent, earlier.older, depth + 1))
                return false;
            // What is left after the whole copies becomes a Repeat of its own: a part of 25
            // instructions over a pass of 10 has 2 units and a tail of 5.
            const ExecutionEvent end{.kind = Kind::Repeat,
                                     .start = part.begin,
                                     .instructions = part.instructions - part.units * e.instructions};
            if (part.tail && !replay(end, times, earlier.recent, earlier.older, depth + 1)) return false;
            continue;
        }
        add(e.start, e.end, part.units * times);
        if (part.tail) add(part.begin, e.end, times);
        if (e.kind == Kind::Cut) cuts_[slot(e.end)] += (part.units + part.tail) * times;
    }
    return true;
}

void ExecutionCounts::sum() const {
    if (summed_) return;
    std::uint64_t running = 0;
    for (std::size_t i = 0; i < kNowhere; ++i) {
        // A block that starts in flash and ends elsewhere leaves its count open; this keeps it out
        // of SRAM.
        if (i == kFlashSlots) running = 0;
        // The difference may wrap below zero, but the unsigned sum comes right again. A flash
        // block [0x100, 0x104) run 3 times adds 3 at slot 0x80 and takes it away at 0x82, so slots
        // 0x80 and 0x81 get 3.
        running += starts_[i] - ends_[i];
        executions_[i] = running;
    }
    summed_ = true;
}

std::uint64_t ExecutionCounts::executions(std::uint32_t address) const {
    const std::size_t at = slot(address & ~1u);
    if (at == kNowhere) return 0;
    sum();
    return executions_[at];
}

std::uint64_t ExecutionCounts::transfersFrom(std::uint32_t end) const {
    const std::size_t at = slot(end);
    // ends_ also counts blocks that were merely cut there, with no transfer, so those are taken
    // off.
    return at == kNowhere ? 0 : ends_[at] - cuts_[at];
}

}  // namespace sim::coverage
