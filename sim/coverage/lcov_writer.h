#pragma once
// The lcov tracefile of a run (the format of geninfo, read by lcov and genhtml): for each source
// file of the image, its functions with the times each was entered, its conditional branches
// (B<cond>, CBZ, CBNZ) with the times each was taken and not, and its lines with the times each
// ran. A line's count is the highest of its instructions'; an instruction of an IT block counts
// as run whether its condition held or not, as the core runs it.
#include <ostream>

#include "sim/core/emulator.h"
#include "sim/coverage/execution_counts.h"
#include "sim/dwarf/debug_info.h"

namespace sim::coverage {

void writeLcov(std::ostream& out, const ExecutionCounts& counts, const dwarf::DebugInfo& info, const Emulator& core);

}  // namespace sim::coverage
