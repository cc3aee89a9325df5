// difftest: the differential test of the core against QEMU's ARMv7-M on generated streams.
//
//   difftest --seed 1 --streams 1000          generated streams, each seeded from the run's seed
//   difftest --stream 0x5a17c0de              one stream by its own seed, as a report names it
//   difftest --regressions FILE               the streams kept in the tree
//   --save FILE     append every stream that differs to FILE as a regression case
//   --strict        fail on the known divergences too (also DIFFTEST_STRICT=1)
//   --stats         how many instructions of each class and form the streams held
//   --verbose       list each stream that a known divergence explains, too
//   --image FILE    a test image, compared where main's endless loop or FaultISR stops it (repeatable)
//   --harness FILE, --known FILE   the harness image and the known divergences (defaults built in)
//
// Exit status 0 when every stream matched or differed only as the known divergences say (and,
// with --regressions, each known divergence still shows), 1 otherwise, 2 for bad usage.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/difftest/comparison.h"
#include "tests/difftest/disassembly.h"
#include "tests/difftest/generator.h"
#include "tests/difftest/image_runs.h"
#include "tests/difftest/regression_cases.h"
#include "tests/difftest/rng.h"

namespace {

using namespace difftest;

// What the command line asked for. Zero streams and empty lists or strings mean that the option
// was not given; the first two defaults come from macros set by the build.
struct Options {
    std::string harness = HARNESS_ELF;
    std::string known = KNOWN_DIVERGENCES;
    std::uint64_t seed = 1;
    std::uint64_t streams = 0;
    std::vector<std::uint64_t> single;
    std::vector<std::string> images;
    std::string regressions, save;
    bool strict = false, stats = false, verbose = false;
};

// For seeds and trap bits, without leading zeros. The longest result, "0x" with 16 digits and the
// terminator, takes 19 of the 24 bytes.
std::string hex(std::uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
    return text;
}

std::string hex32(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

// Returns false for an unknown option or when there is nothing to run, and main then prints the
// usage. A missing or malformed value throws instead; both ways end in exit status 2.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Captures the loop's index by reference and moves it on, so that the loop doesn't take
        // the value for an option of its own.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        if (a == "--seed") {
            // Base 0 accepts decimal and 0x-prefixed numbers, so a seed can be copied from a
            // report as printed.
            o.seed = std::stoull(value(), nullptr, 0);
        } else if (a == "--streams") {
            o.streams = std::stoull(value(), nullptr, 0);
        } else if (a == "--stream") {
            o.single.push_back(std::stoull(value(), nullptr, 0));
        } else if (a == "--regressions") {
            o.regressions = value();
        } else if (a == "--save") {
            o.save = value();
        } else if (a == "--image") {
            o.images.push_back(value());
        } else if (a == "--harness") {
            o.harness = value();
        } else if (a == "--known") {
            o.known = value();
        } else if (a == "--strict") {
            o.strict = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else {
            return false;
        }
    }
    // The variable can only switch strictness on, and only with the value "1"; it does not undo
    // --strict.
    const char* strict = std::getenv("DIFFTEST_STRICT");
    if (strict && std::string(strict) == "1") o.strict = true;
    return o.streams || !o.single.empty() || !o.regressions.empty() || !o.images.empty();
}

// Builds a case whose seed alone reproduces it, which the final true records for report(). The
// forms start empty and are filled in from the stream once it is in place.
Case generated(std::uint64_t seed, const std::string& origin) {
    Case c{generateStream(seed), {}, origin, true};
    c.forms = c.stream.forms();
    return c;
}

// Counts the instructions the streams hold, whether or not a run reached them. The nested maps
// keep groups and forms in alphabetical order, so the output of two runs can be compared.
void printStats(const std::vector<Case>& cases) {
    std::map<std::string, std::map<std::string, unsigned>> counts;
    for (const auto& c : cases) {
        for (const auto& i : c.stream.instructions) ++counts[std::string(i.group)][std::string(i.form)];
    }
    std::cout << "instructions by class (forms):\n";
    for (const auto& [group, forms] : counts) {
        unsigned total = 0;
        for (const auto& [form, n] : forms) total += n;
        std::cout << "  " << group << ": " << total << " (" << forms.size() << " forms:";
        for (const auto& [form, n] : forms) std::cout << ' ' << form;
        std::cout << ")\n";
    }
}

// Prints one case. A known divergence gets its explanations and no more; a failure gets the way to
// reproduce it, the disassembly, the reference's state, each differing field and a line ready for
// the regression file.
void report(const Case& c, const CaseResult& r, const std::string& scratch) {
    const bool known = r.outcome == Outcome::Known || r.outcome == Outcome::MatchedButFields;
    std::cout << (r.outcome == Outcome::GeneratorError ? "GENERATOR ERROR"
                  : known                              ? "known divergence"
                                                       : "DIFFERS")
              << ": stream " << hex(c.stream.seed) << " (" << c.origin << "), ccr " << hex(c.stream.ccr) << "\n";
    if (known) {
        for (const auto* k : r.known) std::cout << "  explained by: " << k->line << "\n";
        return;
    }
    if (!r.problem.empty()) std::cout << "  " << r.problem << "\n";
    // Only a generated stream can be named by its seed; one read from a file has to be run from
    // that file again.
    if (c.generated) {
        std::cout << "  reproduce: difftest --stream " << hex(c.stream.seed) << "\n";
    } else {
        std::cout << "  reproduce: difftest --regressions FILE, FILE holding " << c.origin << "\n";
    }
    std::cout << disassemble(c.stream, r.address, scratch);
    if (!r.differences.empty()) {
        const Record& ref = r.reference;
        std::cout << "  reference: apsr " << hex32(ref.apsr) << ", fpscr " << hex32(ref.fpscr) << ", exception "
                  << ref.exception;
        // The fault's address and status registers are printed only when the reference took an
        // exception.
        if (ref.exception)
            std::cout << " at " << hex32(ref.faultPc) << ", cfsr " << hex32(ref.cfsr) << ", hfsr " << hex32(ref.hfsr);
        std::cout << "\n";
    }
    for (const auto& d : r.differences) {
        std::cout << "  " << d.field << ": reference " << hex32(d.reference) << ", core " << hex32(d.core) << "\n";
    }
    // Entries can be present on a failing case too, because explain() notes field entries that
    // cover some of the bits even when others remain.
    for (const auto* k : r.known) std::cout << "  partly explained by: " << k->line << "\n";
    std::cout << "  regression case: " << regressionLine(c.stream, "") << "\n";
}

// Each image compared; a difference a "form image/<name>" line explains does not fail, and such a
// line whose image now matches does.
unsigned runImages(const Options& o, const std::vector<KnownDivergence>& known, const std::string& work) {
    unsigned failed = 0, matched = 0;
    // Entries that explained at least one image, held by address. The pointers lead into known, so
    // they can be compared with its elements after the loop.
    std::set<const KnownDivergence*> used;
    for (const auto& path : o.images) {
        const auto r = compareImage(path, work);
        // An image is treated as a stream with the single form "image/<name>", so the form lines
        // of the known divergences apply to it unchanged.
        const std::vector<std::string> forms{"image/" + r.image};
        // An image that could not be compared counts as failed, whatever the known divergences
        // say.
        if (!r.problem.empty()) {
            ++failed;
            std::cout << "IMAGE NOT COMPARED: " << r.image << ": " << r.problem << "\n";
            continue;
        }
        if (r.differences.empty()) {
            ++matched;
            if (o.verbose) std::cout << "matched: image " << r.image << ", stopped at " << hex32(r.stop) << "\n";
            continue;
        }
        // The zeros stand for the CCR and CFSR bits, so an entry that demands such bits can't
        // explain an image. Field entries apply here as well as form entries.
        const auto e = explain(known, {forms, 0, 0}, r.differences);
        used.insert(e.entries.begin(), e.entries.end());
        const bool explained = e.unexplained.empty();
        failed += explained ? 0 : 1;
        std::cout << (explained ? "known divergence" : "DIFFERS") << ": image " << r.image << ", stopped at "
                  << hex32(r.stop) << "\n";
        for (const auto& d : r.differences)
            std::cout << "  " << d.field << ": reference " << hex32(d.reference) << ", core " << hex32(d.core) << "\n";
        for (const auto* k : e.entries) std::cout << "  explained by: " << k->line << "\n";
    }
    for (const auto& k : known) {
        // A line counts as used only if its image ran and differed, so a run has to be given the
        // images that the known divergences name.
        if (k.name.rfind("image/", 0) != 0 || used.count(&k)) continue;
        ++failed;
        std::cout << "FIXED: the known divergence '" << k.line
                  << "' shows no more: remove it from the known divergences\n";
    }
    std::cout << "difftest: " << o.images.size() << " images: " << matched << " matched, " << failed << " failed\n";
    return failed;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    try {
        if (!parse(argc, argv, o)) {
            std::cerr << "usage: difftest [--seed S --streams N] [--stream SEED]... [--regressions FILE] [--save FILE] "
                         "[--strict] "
                         "[--stats] [--harness FILE] [--known FILE]\n";
            return 2;
        }
    } catch (const std::exception& e) {
        std::cerr << "difftest: " << e.what() << "\n";
        return 2;
    }
    try {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char work[] = "/tmp/difftest-XXXXXX";
        if (!mkdtemp(work)) throw std::runtime_error("cannot make a temporary directory");
        // Strict mode works by leaving the list empty: nothing is explained, so each difference
        // fails, and the checks for stale entries have nothing to go through.
        const auto known = o.strict ? std::vector<KnownDivergence>{} : readKnownDivergences(o.known);
        // Images are a mode of their own: when one is given, the run ends here and the stream and
        // regression options have no effect.
        if (!o.images.empty()) {
            const unsigned failed = runImages(o, known, work);
            // rmdir removes only an empty directory, so it succeeds only if the files made in it
            // are gone by now.
            rmdir(work);
            return failed ? 1 : 0;
        }
        std::vector<Case> cases;
        for (std::uint64_t i = 0; i < o.streams; ++i) {
            // Each stream gets its own seed from the run's seed and its index, so a single one can
            // be repeated with --stream without generating those before it.
            cases.push_back(
                generated(streamSeed(o.seed, i), "stream " + std::to_string(i) + " of seed " + hex(o.seed)));
        }
        for (const auto seed : o.single) cases.push_back(generated(seed, "--stream"));
        if (!o.regressions.empty()) {
            // Regression cases bring their forms from the file and are marked as not generated,
            // which makes report() point to the file and not to a seed.
            for (auto& rc : readRegressionCases(o.regressions))
                cases.push_back({std::move(rc.stream), std::move(rc.forms), rc.origin, false});
        }
        const HarnessImage harness(o.harness);
        Comparison comparison(harness, known, work);
        // The results are matched to cases by index below, so the order of cases must not change
        // from here on.
        const auto results = comparison.run(cases);

        std::map<Outcome, unsigned> outcomes;
        // Keyed by the entry's address in known, so the pointers in the results must lead into
        // this very vector, which is const and stays put until the end.
        std::map<const KnownDivergence*, std::pair<unsigned, std::size_t>> uses;  // streams it explained, the first
        std::ofstream save;
        // Opened for appending, so cases saved by earlier runs stay in the file.
        if (!o.save.empty()) save.open(o.save, std::ios::app);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const CaseResult& r = results[i];
            ++outcomes[r.outcome];
            for (const auto* k : r.known) {
                // The pair is inserted only on an entry's first use, so its second member keeps
                // the index of the first stream. For streams 4 and 9 it goes from {0, 4} to {1, 4}
                // to {2, 4}.
                auto& use = uses.try_emplace(k, 0, i).first->second;
                ++use.first;
            }
            const bool failing = r.outcome == Outcome::Differs || r.outcome == Outcome::GeneratorError;
            // Failures are printed in any run, known divergences only with --verbose.
            if (failing || (o.verbose && r.outcome != Outcome::Match))
                report(cases[i], r, std::string(work) + "/stream.bin");
            // Only a real difference becomes a regression case; a generator error says nothing
            // about the core.
            if (save && r.outcome == Outcome::Differs) save << regressionLine(cases[i].stream, cases[i].origin) << "\n";
        }
        rmdir(work);
        if (o.stats) printStats(cases);

        // Goes through the list and not the map, so the summary keeps the file's order and not
        // that of addresses. A partly explained stream counts as a use too.
        for (const auto& k : known) {
            const auto use = uses.find(&k);
            if (use == uses.end()) continue;
            std::cout << "known divergence in " << use->second.first
                      << " streams (first: " << hex(cases[use->second.second].stream.seed) << ", "
                      << cases[use->second.second].origin << "): " << k.line << "\n";
        }
        unsigned stale = 0;
        // The check is made only when the regression file is the sole source, so that generated
        // streams can't stand in for a missing case.
        if (!o.regressions.empty() && o.streams == 0 && o.single.empty()) {
            // Each known divergence keeps a regression case that shows it; one that no longer
            // shows is fixed and must leave the list, so that the check becomes strict there.
            for (const auto& k : known) {
                // Entries for images are skipped, since no stream can show them; runImages does
                // this check for those.
                if (uses.count(&k) || k.name.rfind("image/", 0) == 0) continue;
                ++stale;
                std::cout << "FIXED: no regression case shows the known divergence '" << k.line
                          << "' any more: remove it from the known divergences\n";
            }
        }
        // A stale entry fails the run just as a difference does, even when every stream matched.
        const unsigned failed = outcomes[Outcome::Differs] + outcomes[Outcome::GeneratorError] + stale;
        // Streams that differ only in known field bits count as matched: with 90 exact matches and
        // 7 of those, it prints 97 matched, 7 of them apart from known field bits.
        std::cout << "difftest: " << cases.size()
                  << " streams: " << outcomes[Outcome::Match] + outcomes[Outcome::MatchedButFields] << " matched ("
                  << outcomes[Outcome::MatchedButFields] << " of them apart from known field bits), "
                  << outcomes[Outcome::Known] << " explained by known divergences, " << outcomes[Outcome::Differs]
                  << " differed, " << outcomes[Outcome::GeneratorError] << " generator errors"
                  << (stale ? ", " + std::to_string(stale) + " known divergences fixed" : "") << "\n";
        return failed ? 1 : 0;
    } catch (const std::exception& e) {
        // A failure while running, such as an unreadable list of known divergences, gives status
        // 1; status 2 is kept for the command line.
        std::cerr << "difftest: " << e.what() << "\n";
        return 1;
    }
}
