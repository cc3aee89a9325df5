#pragma once
// Images from FIRMWARE_DIR run with an observer on the core, each with its inputs, and the same
// again with loop counting and idle skipping off, so that every pass is executed: what observers
// make of the two runs must agree.
#include <functional>
#include <string>
#include <vector>

#include "tests/core/emulated_board.h"

namespace sim::test {

struct ObservedCase {
    const char* image;
    std::function<void(EmulatedBoard&)> drive;  // inputs and runs, the same in both runs
};

inline void PrintTo(const ObservedCase& c, std::ostream* os) { *os << c.image; }

// Runs the case with `observer` set from the start, its events flushed at the end.
inline void runObserved(const ObservedCase& c, ExecutionObserver& observer, bool counting) {
    EmulatedBoard run(c.image);
    run.emu.setLoopCounting(counting);
    run.emu.setIdleSkipping(counting);
    run.emu.setObserver(&observer);
    c.drive(run);
    run.emu.flushObserver();
    run.emu.setObserver(nullptr);
}

// The cases: loops counted at once, loops whose passes repeat, idle polling, exceptions, threads,
// sleep, and runs stopped everywhere in blocks and handlers.
std::vector<ObservedCase> observedCases();

}  // namespace sim::test
