#pragma once
// Differences from the reference that the core is known to have, read from a file, so that a
// run reports them without failing. Two kinds of line, after which the rest is the note:
//
//   form <group>[/<form>] <note>     every difference of a stream holding such an instruction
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
    std::uint32_t mask = 0;  // for a field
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
Explanation explain(const std::vector<KnownDivergence>& known, const std::vector<std::string>& forms,
                    const std::vector<Difference>& differences);

}  // namespace difftest
