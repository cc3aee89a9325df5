#pragma once
// Runs cases on both sides, a harness image of up to HarnessImage::kMaxStreams at a time, and
// judges each: the same final state, a difference the known divergences explain, a difference,
// or a fault of the generator itself (the reference does not take a stream as the generator
// meant it: an "undefined" encoding that does not fault, or a valid one that does).
#include <cstdint>
#include <string>
#include <vector>

#include "tests/difftest/harness_image.h"
#include "tests/difftest/known_divergences.h"
#include "tests/difftest/record.h"
#include "tests/difftest/stream.h"

namespace difftest {

struct Case {
    Stream stream;
    std::vector<std::string> forms;  // "group/form" of its instructions
    std::string origin;              // where it came from, for reports
    bool generated = true;           // from its seed (rather than a regression case)
};

// MatchedButFields: the same apart from the bits the known divergences name (Field lines);
// Known: a Form line explains the differences.
enum class Outcome { Match, MatchedButFields, Known, Differs, GeneratorError };

struct CaseResult {
    Outcome outcome = Outcome::Match;
    std::vector<Difference> differences;
    std::vector<const KnownDivergence*> known;  // the entries that explain the differences
    std::string problem;                        // the core's stop, or what is wrong with the case
    std::uint32_t address = 0;                  // of the stream's first instruction
    Record reference;                           // as corrected (reference_corrections.h)
};

class Comparison {
public:
    Comparison(const HarnessImage& harness, const std::vector<KnownDivergence>& known, std::string workDirectory)
        : harness_(harness), known_(known), work_(std::move(workDirectory)) {}

    std::vector<CaseResult> run(const std::vector<Case>& cases);

private:
    std::vector<CaseResult> runBatch(const std::vector<Case>& cases, std::size_t first, std::size_t count);
    CaseResult judge(const Case& c, std::uint32_t address, const Record& reference, const Record* core,
                     const std::string& coreFailure) const;

    const HarnessImage& harness_;
    const std::vector<KnownDivergence>& known_;
    std::string work_;
    unsigned batches_ = 0;
};

}  // namespace difftest
