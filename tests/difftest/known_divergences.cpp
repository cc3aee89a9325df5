/*
 * Reads the list of accepted differences and decides which of a stream's differences it accounts
 * for. Field entries are tried first and remove single bits; form entries are consulted only if
 * something is left, and a match then clears everything. The result points into the caller's list,
 * which must outlive it and keep its elements in place.
 */
#include "tests/difftest/known_divergences.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace difftest {

std::vector<KnownDivergence> readKnownDivergences(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<KnownDivergence> out;
    std::string line;
    for (unsigned number = 1; std::getline(in, line); ++number) {
        const std::string text = line.substr(0, line.find('#'));
        std::istringstream words(text);
        std::string kind;
        // Blank lines and lines holding only a comment end here.
        if (!(words >> kind)) continue;
        KnownDivergence k;
        k.line = line;
        if (kind == "form") {
            k.kind = KnownDivergence::Kind::Form;
            words >> k.name;
            // Qualifiers, then the note.
            for (std::string word; words >> std::ws && words.peek() == 'c' && words >> word;) {
                // A word starting with 'c' may also open the note; with another key it is kept as
                // the note's beginning.
                const auto eq = word.find('=');
                const std::string key = eq == std::string::npos ? word : word.substr(0, eq);
                if (key != "ccr" && key != "cfsr") {
                    k.note = word + " ";
                    break;
                }
                (key == "ccr" ? k.mask : k.cfsr) =
                    static_cast<std::uint32_t>(std::stoul(word.substr(eq + 1), nullptr, 16));
            }
        } else if (kind == "field") {
            k.kind = KnownDivergence::Kind::Field;
            std::string mask;
            words >> k.name >> mask;
            k.mask = static_cast<std::uint32_t>(std::stoul(mask, nullptr, 16));
        } else {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": expected 'form' or 'field'");
        }
        if (k.name.empty()) throw std::runtime_error(path + ":" + std::to_string(number) + ": no name");
        std::string rest;
        std::getline(words >> std::ws, rest);
        k.note += rest;
        out.push_back(std::move(k));
    }
    return out;
}

Explanation explain(const std::vector<KnownDivergence>& known, const StreamFacts& stream,
                    const std::vector<Difference>& differences) {
    Explanation e;
    const auto note = [&](const KnownDivergence& k) {
        if (std::find(e.entries.begin(), e.entries.end(), &k) == e.entries.end()) e.entries.push_back(&k);
    };
    for (const auto& d : differences) {
        std::uint32_t left = d.bits();
        for (const auto& k : known) {
            // Several entries can share one field: a difference of 0xC is explained by masks 0x8
            // and 0x4 together. If a bit remains, the whole difference counts as unexplained.
            if (k.kind == KnownDivergence::Kind::Field && k.name == d.field && (left & k.mask)) {
                left &= ~k.mask;
                note(k);
            }
        }
        if (left) e.unexplained.push_back(d);
    }
    if (e.unexplained.empty()) return e;
    for (const auto& k : known) {
        // Bits not asked for are zero in the masks, so an entry without qualifiers passes.
        if (k.kind != KnownDivergence::Kind::Form || (stream.ccr & k.mask) != k.mask ||
            (stream.referenceCfsr & k.cfsr) != k.cfsr)
            continue;
        // A bare group covers its forms, and the slash keeps "divide" from matching a longer group
        // name.
        const bool present = std::any_of(stream.forms.begin(), stream.forms.end(), [&](const std::string& f) {
            return f == k.name || f.rfind(k.name + "/", 0) == 0;
        });
        if (present) {
            note(k);
            e.unexplained.clear();
        }
    }
    return e;
}

}  // namespace difftest
