#pragma once
// Streams kept in the tree because they once showed a difference, one a line:
//
//   seed=0x1F2E ccr=0x8 undefined=1 forms=dp16/add-reg,undefined-armv8m/tt code=1888,e844f300  # note
//
// The seed gives the initial state (initial_state.h), ccr the trap bits, undefined whether the
// last instruction is UNDEFINED on ARMv7-M, forms what the instructions are (for the known
// divergences), code the instructions (4 hex digits for a 16-bit one, 8 for a 32-bit one).
#include <string>
#include <vector>

#include "tests/difftest/stream.h"

namespace difftest {

struct RegressionCase {
    Stream stream;
    std::vector<std::string> forms;
    std::string origin;  // file:line
};

std::vector<RegressionCase> readRegressionCases(const std::string& path);
std::string regressionLine(const Stream& stream, const std::string& note);

}  // namespace difftest
