#include "sim/coverage/execution_counts.h"

#include "sim/coverage/repeat_window.h"

namespace sim::coverage {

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
        case Kind::Repeat: replay(e, events.first(i)); break;
        default: break;
        }
    }
    keepHistory<ExecutionEvent>(older_, events, kHistory);
}

void ExecutionCounts::replay(const ExecutionEvent& repeat, std::span<const ExecutionEvent> recent) {
    // Without the window its code still ran at least once: its lines show as run all the same.
    if (!repeatWindow(repeat, recent, older_, window_)) return;
    for (const WindowPart& part : window_) {
        const ExecutionEvent& e = part.older ? older_[part.index] : recent[part.index];
        const std::uint64_t ends = (part.whole + part.tail) * repeat.times;
        add(e.start, e.end, part.whole * repeat.times);
        if (part.tail) add(part.begin, e.end, repeat.times);
        if (e.kind == ExecutionEvent::Kind::Cut) cuts_[slot(e.end)] += ends;
    }
}

void ExecutionCounts::sum() const {
    if (summed_) return;
    std::uint64_t running = 0;
    for (std::size_t i = 0; i < kNowhere; ++i) {
        if (i == kFlashSlots) running = 0;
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
    return at == kNowhere ? 0 : ends_[at] - cuts_[at];
}

}  // namespace sim::coverage
