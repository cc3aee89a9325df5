// What an observer is told (execution_observer.h). The observed loops end the open block at each
// transfer of control (Core::noteTransfer); what happens inside an instruction or between two
// chunks (exception entry and return, loop passes counted at once, a reset) is deferred and told
// right after the block it ends, so that the observer always sees a block before what followed
// it. Each event carries its own cost: the counters at a block's end, less what the events told
// before it (the deferred ones included) already carried.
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

void Core::endBlock(ExecutionEvent::Kind kind, std::uint32_t end) {
    pushTrace({.kind = kind,
               .start = trace.blockStart,
               .end = end,
               .sp = r[kSp],
               .lr = r[kLr],
               .instructions = executed - trace.executed,
               .cycles = cycles - trace.cycles,
               .times = 1});
    trace.executed = executed;
    trace.cycles = cycles;
    for (const ExecutionEvent& event : trace.deferred) pushTrace(event);
    trace.deferred.clear();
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
    observer->observe({trace.events.data() + 1, trace.used - 1});
    trace.used = 1;
}

void Core::flushTrace() {
    if (!observer) return;
    noteSleep();
    endBlock(ExecutionEvent::Kind::Cut, trace.resume);
    trace.blockStart = trace.resume;
    if (trace.used > 1) deliverTrace();
}

}  // namespace sim
