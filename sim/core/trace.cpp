// What an observer is told (execution_observer.h). The observed loops end the open block at each
// transfer of control (Core::noteTransfer); what happens inside an instruction or between two
// chunks (exception entry and return, loop passes counted at once, a reset) is deferred and told
// right after the block it ends, so that the observer always sees a block before what followed
// it. Each event carries its own cost: the counters at a block's end, less what the events told
// before it (the deferred ones included) already carried. A loop's passes that repeat one
// another exactly are folded into a Repeat of the first (writeTrace, unfoldTrace), so that a
// loop costs the observer its distinct passes only.
#include "sim/core/core.h"

namespace sim {

void Core::setObserver(ExecutionObserver* newObserver) {
    flushTrace();
    observer = newObserver;
    trace = {};
    if (!observer) return;
    trace.events.resize(Trace::kEvents + 1);
    trace.events[0].kind = ExecutionEvent::Kind::Reset;
    trace.blockStart = trace.resume = pc;
    trace.executed = executed;
    trace.cycles = cycles;
    trace.base = base;
}

void Core::endBlock(ExecutionEvent::Kind kind, std::uint32_t end, std::uint32_t next) {
    commitTrace({.kind = kind,
                 .call = kind == ExecutionEvent::Kind::Block && r[kLr] == (end | 1u),
                 .start = trace.blockStart,
                 .end = end,
                 .sp = r[kSp],
                 .instructions = executed - trace.executed,
                 .cycles = cycles - trace.cycles,
                 .times = 1},
                next);
    trace.executed = executed;
    trace.cycles = cycles;
    for (const ExecutionEvent& event : trace.deferred) commitTrace(event, 0);
    trace.deferred.clear();
}

void Core::writeTrace(const ExecutionEvent& event, std::uint32_t next) {
    using Kind = ExecutionEvent::Kind;
    using Fold = Trace::Fold;
    // Room for what unfolding may still write: a Repeat and a pass.
    if (trace.used + Fold::kLongestPass + 2 > trace.events.size()) deliverTrace();
    trace.events[trace.used++] = event;
    Fold& f = trace.fold;
    if (event.kind == Kind::Loop) return;  // part of the pass
    if (event.kind != Kind::Block) {
        f.target = 0;
        return;
    }
    if (f.target == 0) {
        // A transfer back that is no call: a loop's, whose head the next passes come back to.
        if (next < event.end && !event.call) {
            f.target = next;
            f.passStart = trace.used;
        }
        return;
    }
    if (next == f.target) {
        // A whole pass: the next one may repeat it.
        f.reference = f.passStart;
        f.length = trace.used - f.passStart;
        f.matched = 0;
        f.repeats = 0;
        f.passStart = trace.used;
        if (f.length > Fold::kLongestPass) f.length = 0;
    } else if (trace.used - f.passStart > Fold::kLongestPass) {
        f.target = 0;  // the loop was left
    }
}

void Core::unfoldTrace() {
    Trace::Fold& f = trace.fold;
    if (f.length == 0) return;
    const std::size_t reference = f.reference, matched = f.matched;
    if (f.repeats != 0) {
        ExecutionEvent repeat{.kind = ExecutionEvent::Kind::Repeat, .start = f.target, .times = f.repeats};
        for (std::size_t i = reference; i < reference + f.length; ++i) {
            const ExecutionEvent& e = trace.events[i];
            const std::uint64_t times = e.kind == ExecutionEvent::Kind::Loop ? e.times : 1;
            repeat.instructions += times * e.instructions;
            repeat.cycles += times * e.cycles;
        }
        trace.events[trace.used++] = repeat;
    }
    f.length = f.matched = f.repeats = 0;
    f.passStart = trace.used;
    for (std::size_t i = 0; i < matched; ++i) trace.events[trace.used++] = trace.events[reference + i];
}

void Core::deferTrace(const ExecutionEvent& event) {
    if (!observer) return;
    using Kind = ExecutionEvent::Kind;
    if (event.kind == Kind::Loop || event.kind == Kind::Repeat) {
        trace.executed += event.times * event.instructions;
        trace.cycles += event.times * event.cycles;
    } else if (event.kind == Kind::Sleep) {
        trace.base += event.cycles;
    } else {
        trace.cycles += event.cycles;
    }
    trace.deferred.push_back(event);
}

void Core::noteSleep() {
    if (base != trace.base) deferTrace({.kind = ExecutionEvent::Kind::Sleep, .cycles = base - trace.base});
}

void Core::resumeTrace() {
    noteSleep();
    if (pc == trace.resume && trace.deferred.empty()) return;
    endBlock(ExecutionEvent::Kind::Cut, trace.resume);
    trace.blockStart = trace.resume = pc;
}

void Core::cutTrace() {
    endBlock(ExecutionEvent::Kind::Cut, pc);
    trace.blockStart = pc;
}

void Core::deliverTrace() {
    unfoldTrace();
    observer->observe({trace.events.data() + 1, trace.used - 1});
    trace.used = 1;
    trace.fold = {};  // its reference pass went with the batch
}

void Core::flushTrace() {
    if (!observer) return;
    noteSleep();
    endBlock(ExecutionEvent::Kind::Cut, trace.resume);
    trace.blockStart = trace.resume;
    deliverTrace();
}

}  // namespace sim
