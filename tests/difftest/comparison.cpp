/*
 * Runs generated instruction streams on a reference, QEMU, and on the core under test, and
 * classifies how their results compare. Cases go through in batches: each batch becomes one image
 * that both sides run, and each side's output is parsed into one record per stream. Each pair of
 * records is then judged, first for whether the reference bears out what the generator intended,
 * then for differences and whether known divergences explain them. Results stay in the order of
 * the cases, one for each, and the batching relies on that to find where to go on.
 */
#include "tests/difftest/comparison.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "tests/difftest/harness_layout.h"
#include "tests/difftest/peers.h"
#include "tests/difftest/reference_corrections.h"

namespace difftest {
namespace {

// The fallback matters because back() on an empty vector is undefined.
std::string lastForm(const Case& c) { return c.forms.empty() ? std::string("?") : c.forms.back(); }

std::string faultText(const Record& r) {
    char text[96];
    std::snprintf(text, sizeof text, "exception %u, CFSR 0x%08X, at 0x%08X", r.exception, r.cfsr, r.faultPc);
    return text;
}

}  // namespace

std::vector<CaseResult> Comparison::run(const std::vector<Case>& cases) {
    std::vector<CaseResult> results;
    // A batch the reference stops in (a lockup QEMU gives up on) yields results up to that
    // stream; the next batch starts after it.
    for (std::size_t first = 0; first < cases.size(); first = results.size()) {
        // Every batch yields at least one result, so the loop always moves on. If the reference
        // stops in stream 3 of a batch starting at 0, results 0 to 3 come back and the next batch
        // starts at case 4.
        auto batch = runBatch(cases, first, std::min(HarnessImage::kMaxStreams, cases.size() - first));
        results.insert(results.end(), batch.begin(), batch.end());
    }
    return results;
}

std::vector<CaseResult> Comparison::runBatch(const std::vector<Case>& cases, std::size_t first, std::size_t count) {
    std::vector<Stream> streams;
    for (std::size_t i = 0; i < count; ++i) streams.push_back(cases[first + i].stream);
    const auto image = harness_.build(streams);
    const std::string path = work_ + "/batch-" + std::to_string(batches_++) + ".elf";
    {
        // The enclosing block closes the file, and so flushes it, before the reference is started
        // on it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    const auto records = [](PeerOutput& out) {
        out.bytes.resize(out.bytes.size() - out.bytes.size() % DT_RECORD_BYTES);  // a record cut short is not compared
        return parseRecords(out.bytes);
    };
    auto reference = runReference(path);
    // The core is given the image from memory, so the file is no longer needed once the reference
    // has run.
    std::remove(path.c_str());
    const auto referenceRecords = records(reference);
    // Too few records without a reported failure cannot be pinned on one stream, so this ends the
    // run instead of yielding a result.
    if (referenceRecords.size() < count && reference.failure.empty()) {
        throw std::runtime_error("the reference sent " + std::to_string(referenceRecords.size()) + " records for " +
                                 std::to_string(count) + " streams");
    }
    auto core = runCore(image);
    const auto coreRecords = records(core);
    std::vector<CaseResult> results;
    for (std::size_t i = 0; i < count; ++i) {
        // Reached only when the reference reported a failure, as the check above throws otherwise.
        // The stream it stopped in gets the error, and the streams after it are left for the next
        // batch.
        if (i == referenceRecords.size()) {
            CaseResult r;
            r.outcome = Outcome::GeneratorError;
            r.address = harness_.streamAddress(i);
            r.problem = "the reference " + reference.failure;
            results.push_back(std::move(r));
            break;
        }
        // Null when the core stopped before this stream; judge() then reports the failure text
        // instead of comparing.
        const Record* coreRecord = i < coreRecords.size() ? &coreRecords[i] : nullptr;
        results.push_back(judge(cases[first + i], harness_.streamAddress(i), referenceRecords[i], coreRecord,
                                core.failure.empty() ? "sent no record" : core.failure));
    }
    return results;
}

CaseResult Comparison::judge(const Case& c, std::uint32_t address, const Record& qemu, const Record* core,
                             const std::string& coreFailure) const {
    // A copy, because the corrections change the record in place. Everything below, including the
    // result, uses the corrected one.
    Record reference = qemu;
    correctReference(c.stream, address, reference);
    CaseResult r;
    r.address = address;
    r.reference = reference;
    // The generator's own checks, on the reference's result.
    // A stream may fault before its undefined encoding (an alignment or divide-by-zero trap).
    if (c.stream.endsUndefined) {
        // Address of the final instruction: for a 10-byte stream ending in a 4-byte instruction,
        // address + 6.
        const std::uint32_t last = address + c.stream.bytes() - c.stream.instructions.back().bytes();
        const bool undefinedThere =
            reference.exception == kUsageFault && (reference.cfsr & (kCfsrUndefinstr | kCfsrNocp));
        // A fault before the last instruction is accepted. No fault at all, or a different fault
        // at the last instruction, means the encoding was not undefined to the reference.
        if (reference.exception == 0 || (reference.faultPc == last && !undefinedThere)) {
            r.outcome = Outcome::GeneratorError;
            r.problem = "the reference does not take " + lastForm(c) + " as undefined: " + faultText(reference);
            return r;
        }
    } else if (reference.cfsr & (kCfsrUndefinstr | kCfsrInvstate | kCfsrNocp)) {
        r.outcome = Outcome::GeneratorError;
        r.problem = "the reference takes an instruction of this valid stream as undefined: " + faultText(reference);
        return r;
    }
    if (!core) {
        r.outcome = Outcome::Differs;
        r.problem = "the core " + coreFailure;
        // The missing record is put as a single difference named "record", so a known divergence
        // can account for it like any other.
        const auto e = explain(known_, {c.forms, c.stream.ccr, reference.cfsr}, {{"record", 0, 1}});
        if (e.unexplained.empty()) {
            r.outcome = Outcome::Known;
            r.known = e.entries;
        }
        return r;
    }
    r.differences = compare(reference, *core);
    if (r.differences.empty()) return r;
    const auto e = explain(known_, {c.forms, c.stream.ccr, reference.cfsr}, r.differences);
    r.known = e.entries;
    const bool onlyFields = std::all_of(e.entries.begin(), e.entries.end(), [](const KnownDivergence* k) {
        return k->kind == KnownDivergence::Kind::Field;
    });
    // One unexplained difference outweighs any number of explained ones. MatchedButFields needs
    // every entry used to be of kind Field; a single other entry makes it Known.
    r.outcome = !e.unexplained.empty() ? Outcome::Differs : onlyFields ? Outcome::MatchedButFields : Outcome::Known;
    return r;
}

}  // namespace difftest
