#include "sim/coverage/repeat_window.h"

#include <algorithm>

namespace sim::coverage {

namespace {

// Field by field: a part built whole and copied in is read back in parts, which costs a stall.
void addPart(std::vector<WindowPart>& parts, bool older, std::size_t index, std::uint64_t units, bool tail,
             std::uint32_t begin, std::uint64_t instructions) {
    WindowPart& p = parts.emplace_back();
    p.older = older;
    p.index = index;
    p.units = units;
    p.tail = tail;
    p.begin = begin;
    p.instructions = instructions;
}

}  // namespace

bool repeatWindow(const ExecutionEvent& repeat, std::span<const ExecutionEvent> recent,
                  std::span<const ExecutionEvent> older, std::vector<WindowPart>& parts) {
    using Kind = ExecutionEvent::Kind;
    parts.clear();
    std::uint64_t needed = repeat.instructions;
    for (std::size_t back = 0; needed != 0; ++back) {
        const bool inOlder = back >= recent.size();
        if (inOlder && back - recent.size() >= older.size()) return false;
        const std::size_t index = inOlder ? older.size() - 1 - (back - recent.size()) : recent.size() - 1 - back;
        const ExecutionEvent& e = inOlder ? older[index] : recent[index];
        if (e.kind == Kind::Loop || e.kind == Kind::Repeat) {
            if (e.instructions == 0) continue;
            if (e.times * e.instructions <= needed) {
                addPart(parts, inOlder, index, e.times, false, e.start, e.times * e.instructions);
                needed -= e.times * e.instructions;
                continue;
            }
            // The oldest part: whole passes, and for a Repeat the end of one more of its pass
            // (its own window, from `start` on). A loop's passes are whole.
            const bool tail = needed % e.instructions != 0;
            if (tail && e.kind == Kind::Loop) return false;
            addPart(parts, inOlder, index, needed / e.instructions, tail, repeat.start, needed);
            needed = 0;
            continue;
        }
        if (e.kind != Kind::Block && e.kind != Kind::Cut) return false;
        if (e.instructions == 0) continue;
        if (e.instructions <= needed) {
            addPart(parts, inOlder, index, e.times, false, e.start, e.instructions);
            needed -= e.instructions;
            continue;
        }
        // The oldest part: the window began inside this block (one of its times), at `start`.
        if (repeat.start < e.start || repeat.start >= e.end || e.times == 0) return false;
        const std::uint64_t perTime = e.instructions / e.times;
        const bool tail = repeat.start != e.start;
        if (perTime == 0 || (needed % perTime == 0) == tail) return false;
        addPart(parts, inOlder, index, needed / perTime, tail, repeat.start, needed);
        needed = 0;
    }
    return !parts.empty();
}

}  // namespace sim::coverage
