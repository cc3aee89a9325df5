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
        if (!(words >> kind)) continue;
        KnownDivergence k;
        k.line = line;
        if (kind == "form") {
            k.kind = KnownDivergence::Kind::Form;
            words >> k.name;
        } else if (kind == "field") {
            k.kind = KnownDivergence::Kind::Field;
            std::string mask;
            words >> k.name >> mask;
            k.mask = static_cast<std::uint32_t>(std::stoul(mask, nullptr, 16));
        } else {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": expected 'form' or 'field'");
        }
        if (k.name.empty()) throw std::runtime_error(path + ":" + std::to_string(number) + ": no name");
        std::getline(words >> std::ws, k.note);
        out.push_back(std::move(k));
    }
    return out;
}

Explanation explain(const std::vector<KnownDivergence>& known, const std::vector<std::string>& forms,
                    const std::vector<Difference>& differences) {
    Explanation e;
    const auto note = [&](const KnownDivergence& k) {
        if (std::find(e.entries.begin(), e.entries.end(), &k) == e.entries.end()) e.entries.push_back(&k);
    };
    for (const auto& d : differences) {
        std::uint32_t left = d.bits();
        for (const auto& k : known) {
            if (k.kind == KnownDivergence::Kind::Field && k.name == d.field && (left & k.mask)) {
                left &= ~k.mask;
                note(k);
            }
        }
        if (left) e.unexplained.push_back(d);
    }
    if (e.unexplained.empty()) return e;
    for (const auto& k : known) {
        if (k.kind != KnownDivergence::Kind::Form) continue;
        const bool present = std::any_of(forms.begin(), forms.end(), [&](const std::string& f) {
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
