#pragma once
// The events a Repeat stands for: the last `instructions` instructions before it, which began at
// its `start`. They are the events just before it, the oldest perhaps only from `start` on: Block
// and Cut events, loops counted (Loop), and passes the core folded (an earlier Repeat, which
// stands for the events before it in turn). Observers that keep the events of the previous
// batches look back into those.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sim/core/execution_observer.h"

namespace sim::coverage {

// The part of one event in the window: `units` of it (a Block's or Cut's times, a Loop's passes,
// a Repeat's copies of its pass), and when `tail` the end of one more, where the window began at
// `begin`: of a Block or Cut [begin, end), of a Repeat its pass's last instructions from `begin`
// (`instructions` less the units').
struct WindowPart {
    bool older;         // in the older events (else in the recent ones)
    std::size_t index;  // into those events
    std::uint64_t units;
    bool tail;
    std::uint32_t begin;
    std::uint64_t instructions;  // of the part
};

// Fills `parts`, the newest first. `recent` ends just before the Repeat, `older` comes before
// `recent`. False when the window is not there as a whole: history too short, an event of
// another kind inside it, or counts that do not meet at `start`.
bool repeatWindow(const ExecutionEvent& repeat, std::span<const ExecutionEvent> recent,
                  std::span<const ExecutionEvent> older, std::vector<WindowPart>& parts);

// Where to look for the window of a Repeat that is itself part of a window.
struct Before {
    std::span<const ExecutionEvent> recent, older;
};
inline Before before(const WindowPart& part, std::span<const ExecutionEvent> recent,
                     std::span<const ExecutionEvent> older) {
    return part.older ? Before{older.first(part.index), {}} : Before{recent.first(part.index), older};
}

// Repeats inside windows are followed this deep.
inline constexpr unsigned kDeepestRepeat = 3;

// The last `keep` of `older` followed by `recent`, for the next batch to look back into.
template <typename T>
void keepHistory(std::vector<T>& older, std::span<const T> recent, std::size_t keep) {
    if (recent.size() >= keep) {
        older.assign(recent.end() - static_cast<std::ptrdiff_t>(keep), recent.end());
        return;
    }
    const std::size_t total = older.size() + recent.size();
    if (total > keep) older.erase(older.begin(), older.begin() + static_cast<std::ptrdiff_t>(total - keep));
    older.insert(older.end(), recent.begin(), recent.end());
}

}  // namespace sim::coverage
