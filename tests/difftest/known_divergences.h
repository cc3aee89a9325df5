#pragma once
// Differences from the reference that the core is known to have, read from a file, so that a
// run reports them without failing. Two kinds of line, after which the rest is the note:
//
//   form <group>[/<form>] [ccr=<bits>] [cfsr=<bits>] <note>   every difference of a stream
//                                    holding such an instruction (and running with those CCR trap
//                                    bits set, and where the reference's fault set those CFSR bits)
//   field <name> <mask> <note>       the bits of <mask> in that field (e.g. "field control 0x8")
//
// '#' starts a comment. An empty file makes every difference fail.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/difftest/record.h"

namespace difftest {

struct KnownDivergence {
    enum class Kind { Form, Field } kind;
    std::string name;        // "undefined-armv8m/tt", "undefined-fpv5", "control"
    std::uint32_t mask = 0;  // for a field: its bits; for a form: the CCR bits the stream must have
    std::uint32_t cfsr = 0;  // for a form: the CFSR bits the reference's fault must have
    std::string note;
    std::string line;  // as written, for reports
};

std::vector<KnownDivergence> readKnownDivergences(const std::string& path);

// Which entries explain the differences of a stream with these forms; the differences left over
// are the unexplained ones.
struct Explanation {
    std::vector<const KnownDivergence*> entries;
    std::vector<Difference> unexplained;
};
struct StreamFacts {
    const std::vector<std::string>& forms;
    std::uint32_t ccr;            // the stream's trap bits
    std::uint32_t referenceCfsr;  // what the reference's fault set
};
Explanation explain(const std::vector<KnownDivergence>& known, const StreamFacts& stream,
                    const std::vector<Difference>& differences);

}  // namespace difftest
