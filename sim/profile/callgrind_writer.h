#pragma once
// The profile of a run in the callgrind format (read by callgrind_annotate and KCachegrind): two
// events, Cycles (simulated time: the core's cycles and its sleep) and Instructions; for each
// function its own cost line by line, and its calls, by call site, with their inclusive cost.
// Exception handlers have no caller: each is a root of its own. A function's cost is exact; how
// it splits among its lines follows the instructions' counts and the timing table.
//
// The header's description and a comment block give the stack: the deepest call path, then the
// worst depth of every call path (bytes below its root's stack pointer), the deepest first.
#include <ostream>
#include <string>

#include "sim/core/emulator.h"
#include "sim/coverage/execution_counts.h"
#include "sim/dwarf/debug_info.h"
#include "sim/profile/call_tree.h"

namespace sim::profile {

void writeCallgrind(std::ostream& out, const CallTree& tree, const coverage::ExecutionCounts& counts,
                    const dwarf::DebugInfo& info, const Emulator& core, const std::string& command);

// "main > delayM", a run of one function called by itself as "fibonacci (x31)".
std::string pathOf(const CallTree& tree, std::uint32_t node);

}  // namespace sim::profile
