/*
 * Turns a call tree into callgrind text and spells out call paths. Writer::write sums inclusive
 * costs up the tree, folds the nodes, one per call path, into an own cost for each function and an
 * entry for each callee and call site, then prints the header, the stack depths and a block per
 * function. The tree supplies the exact totals; execution counts and decoded instructions only
 * supply the weights by which split shares them among lines. Names are numbered as they are first
 * printed, so the order of output matters.
 */
#include "sim/profile/callgrind_writer.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace sim::profile {

namespace {

constexpr std::uint32_t kNoLine = 0;
constexpr std::uint32_t kRefill = 1;        // the extra cycle of a taken conditional branch
// The address where a call ends may already belong to the next source line, so the look-up steps
// back a halfword. A four-byte call at 0x100 ends at 0x104, and 0x102 is still inside it.
constexpr std::uint32_t kCallBack = 2;      // a call site's end to an address inside the call
constexpr unsigned kSameFunctionShown = 3;  // a run of this many or more shows as "f (xN)"
constexpr const char* kUnknownFile = "???";

struct Cost {
    std::uint64_t cycles = 0, instructions = 0;
};

// A position: a file (an index into the debug information's files, or none) and a line.
struct Place {
    std::uint32_t file;
    std::uint32_t line;
    // File first, then line: a map keyed by Place keeps the rows of one file together, so few
    // changes of file are written. kNoFile, the largest index, comes last.
    auto operator<=>(const Place&) const = default;
};
constexpr std::uint32_t kNoFile = UINT32_MAX;

struct Call {
    std::uint32_t callee;
    Place site;
    std::uint64_t count = 0;
    Cost inclusive;
};

// `total` split in proportion to `weights`, the parts adding up to it exactly.
std::vector<std::uint64_t> split(std::uint64_t total, const std::vector<unsigned __int128>& weights) {
    unsigned __int128 sum = 0;
    for (const auto w : weights) sum += w;
    std::vector<std::uint64_t> parts(weights.size());
    if (sum == 0) {
        if (!parts.empty()) parts.front() = total;
        return parts;
    }
    unsigned __int128 running = 0;
    std::uint64_t given = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        running += weights[i];
        // Rounding the running sum, not each part, keeps the error from piling up: a total of 10
        // over weights 1, 1, 1 gives the bounds 3, 7, 10 and so the parts 3, 4, 3. The last bound
        // is the total itself, and the product needs the 128 bits.
        const auto upTo = static_cast<std::uint64_t>((running * total + sum / 2) / sum);
        parts[i] = upTo - given;
        given = upTo;
    }
    return parts;
}

class Writer {
public:
    Writer(std::ostream& out, const CallTree& tree, const coverage::ExecutionCounts& counts,
           const dwarf::DebugInfo& info, const Emulator& core)
        : out_(out), tree_(tree), functions_(tree.functions()), counts_(counts), info_(info), core_(core) {}

    void write(const std::string& command);

private:
    Place placeOf(std::uint32_t address) const {
        const dwarf::LineRange* range = info_.lineAt(address);
        return range ? Place{range->file, range->line} : Place{kNoFile, kNoLine};
    }
    Place home(std::uint32_t function) const {
        const FunctionTable::Function& f = functions_[function];
        // The entries for no function and for sleep have an end of 0. Their begin is 0 too, which
        // would otherwise look up whatever line holds address 0.
        return f.end != 0 ? placeOf(f.begin) : Place{kNoFile, kNoLine};
    }
    // The first use of a name gives "(1) main.c", later ones only "(1)". The result must therefore
    // be written out at once, or the reader meets a number before its name.
    std::string compressed(std::map<std::string, unsigned>& ids, const std::string& name) {
        const auto [at, added] = ids.try_emplace(name, static_cast<unsigned>(ids.size() + 1));
        return "(" + std::to_string(at->second) + ")" + (added ? " " + name : "");
    }
    std::string file(std::uint32_t index) {
        return compressed(fileIds_, index == kNoFile ? kUnknownFile : info_.files()[index]);
    }
    std::string function(std::uint32_t id) { return compressed(functionIds_, functions_[id].name); }
    std::map<Place, Cost> lineCosts(std::uint32_t function, const Cost& own) const;
    void writeStack();

    std::ostream& out_;
    const CallTree& tree_;
    const FunctionTable& functions_;
    const coverage::ExecutionCounts& counts_;
    const dwarf::DebugInfo& info_;
    const Emulator& core_;
    // Files and functions are numbered apart, each from 1. The maps last as long as the Writer, so
    // one Writer serves one output: a second would use numbers whose names it never spelled out.
    std::map<std::string, unsigned> fileIds_, functionIds_;
};

// The function's own cost over its lines: instructions by the times each ran, cycles by those
// times the timing table's cycles (a taken conditional branch one more).
std::map<Place, Cost> Writer::lineCosts(std::uint32_t function, const Cost& own) const {
    std::vector<Place> places;
    std::vector<unsigned __int128> ran, timed;
    const FunctionTable::Function& f = functions_[function];
    for (std::uint32_t at = f.begin; at < f.end;) {
        if (info_.isData(at)) {
            at += 2;
            continue;
        }
        const auto in = core_.instructionAt(at);
        // An address that does not decode ends the walk; the instructions found before it then
        // share the function's whole cost.
        if (!in) break;
        const std::uint64_t times = counts_.executions(at);
        if (times != 0) {
            places.push_back(placeOf(at));
            ran.push_back(times);
            // Transfers are looked up by the branch's end, not its start. A one-cycle branch that
            // ran 10 times and was taken 4 times weighs 10 * 1 + 4 * 1 = 14.
            const std::uint64_t taken = in->conditionalBranch ? counts_.transfersFrom(at + in->size) : 0;
            timed.push_back(static_cast<unsigned __int128>(times) * in->cycles + taken * kRefill);
        }
        at += in->size;
    }
    if (places.empty()) {  // its cost is from outside its code: an exception's entry, the sleep
        places.push_back(home(function));
        ran.push_back(1);
        timed.push_back(1);
    }
    const std::vector<std::uint64_t> instructions = split(own.instructions, ran);
    const std::vector<std::uint64_t> cycles = split(own.cycles, timed);
    std::map<Place, Cost> costs;
    for (std::size_t i = 0; i < places.size(); ++i) {
        Cost& c = costs[places[i]];
        c.instructions += instructions[i];
        c.cycles += cycles[i];
    }
    return costs;
}

void Writer::writeStack() {
    const auto& nodes = tree_.nodes();
    std::vector<std::uint32_t> order;
    for (std::uint32_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].function != FunctionTable::kSleep) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&nodes](std::uint32_t a, std::uint32_t b) { return nodes[a].depth > nodes[b].depth; });
    if (!order.empty())
        out_ << "desc: Stack: deepest " << nodes[order.front()].depth << " bytes, on " << pathOf(tree_, order.front())
             << "\n";
    out_ << "# The worst stack depth of each call path, in bytes below its root's stack pointer\n"
            "# (the main stack's top for the reset handler and the exception handlers), deepest first:\n";
    for (const std::uint32_t i : order) out_ << "# stack " << nodes[i].depth << ' ' << pathOf(tree_, i) << '\n';
}

void Writer::write(const std::string& command) {
    const auto& nodes = tree_.nodes();
    // Inclusive costs: a child's id is always above its parent's.
    std::vector<Cost> inclusive(nodes.size());
    // Going down from the highest id, a node has received all its children's costs before it
    // passes its own sum on. With main 10, f 5 below it and g 3 below f, f becomes 8 and main 18.
    for (std::size_t i = nodes.size(); i-- > 0;) {
        inclusive[i].cycles += nodes[i].cycles;
        inclusive[i].instructions += nodes[i].instructions;
        if (nodes[i].parent != CallTree::kNone) {
            inclusive[nodes[i].parent].cycles += inclusive[i].cycles;
            inclusive[nodes[i].parent].instructions += inclusive[i].instructions;
        }
    }
    // Per function: its own cost, and its calls by callee and call site (a path's cost split
    // among the call sites that entered it, by how often each did).
    std::vector<Cost> own(functions_.size());
    std::vector<std::map<std::tuple<std::uint32_t, Place>, Call>> calls(functions_.size());
    Cost total;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const CallTree::Node& n = nodes[i];
        own[n.function].cycles += n.cycles;
        own[n.function].instructions += n.instructions;
        total.cycles += n.cycles;
        total.instructions += n.instructions;
        // A root was entered by no call: its cost counts for its function and the total, but makes
        // no call entry.
        if (n.parent == CallTree::kNone) continue;
        std::vector<unsigned __int128> weights;
        for (const auto& site : n.callSites) weights.push_back(site.second);
        const auto cycles = split(inclusive[i].cycles, weights);
        const auto instructions = split(inclusive[i].instructions, weights);
        for (std::size_t s = 0; s < n.callSites.size(); ++s) {
            const Place site = placeOf(n.callSites[s].first - kCallBack);
            // Paths that go through the same caller to the same callee from the same line meet in
            // this entry and add up.
            Call& c = calls[nodes[n.parent].function][{n.function, site}];
            c.callee = n.function;
            c.site = site;
            c.count += n.callSites[s].second;
            c.inclusive.cycles += cycles[s];
            c.inclusive.instructions += instructions[s];
        }
    }

    out_ << "# callgrind format\nversion: 1\ncreator: boardsim\ncmd: " << command << "\npart: 1\n";
    writeStack();
    out_ << "positions: line\n"
            "event: Cycles : core cycles (simulated time, the core's sleep included)\n"
            "event: Instructions : instructions executed\n"
            "events: Cycles Instructions\n"
            "summary: "
         << total.cycles << ' ' << total.instructions << "\ntotals: " << total.cycles << ' ' << total.instructions
         << "\n\n";
    for (std::uint32_t id = 0; id < functions_.size(); ++id) {
        if (own[id].cycles == 0 && own[id].instructions == 0 && calls[id].empty()) continue;
        const Place at = home(id);
        out_ << "fl=" << file(at.file) << "\nfn=" << function(id) << '\n';
        // The file that the line numbers being written belong to: fl= sets it, and fi= changes it
        // where a row comes from another file, such as code inlined from a header.
        std::uint32_t current = at.file;
        const auto moveTo = [&](std::uint32_t place) {
            if (place == current) return;
            out_ << "fi=" << file(place) << '\n';
            current = place;
        };
        if (own[id].cycles != 0 || own[id].instructions != 0)
            for (const auto& [place, cost] : lineCosts(id, own[id])) {
                moveTo(place.file);
                out_ << place.line << ' ' << cost.cycles << ' ' << cost.instructions << '\n';
            }
        for (const auto& [key, c] : calls[id]) {
            // The site's row gives only a line, so its file must be current first; cfi= names the
            // callee's file without changing the current one. The row with the site's line and
            // inclusive cost must directly follow calls=.
            moveTo(c.site.file);
            const Place target = home(c.callee);
            out_ << "cfi=" << file(target.file) << "\ncfn=" << function(c.callee) << "\ncalls=" << c.count << ' '
                 << target.line << '\n'
                 << c.site.line << ' ' << c.inclusive.cycles << ' ' << c.inclusive.instructions << '\n';
        }
        out_ << '\n';
    }
}

}  // namespace

void writeCallgrind(std::ostream& out, const CallTree& tree, const coverage::ExecutionCounts& counts,
                    const dwarf::DebugInfo& info, const Emulator& core, const std::string& command) {
    Writer(out, tree, counts, info, core).write(command);
}

std::string pathOf(const CallTree& tree, std::uint32_t node) {
    const auto& nodes = tree.nodes();
    std::vector<std::uint32_t> chain;
    for (std::uint32_t at = node; at != CallTree::kNone; at = nodes[at].parent) chain.push_back(nodes[at].function);
    std::reverse(chain.begin(), chain.end());
    std::uint32_t root = node;
    while (nodes[root].parent != CallTree::kNone) root = nodes[root].parent;
    std::string path;
    for (std::size_t i = 0; i < chain.size();) {
        // Neighbours with the same function form a run: main, f, f, f gives "main > f (x3)", while
        // main, f, f stays "main > f > f".
        std::size_t run = 1;
        while (i + run < chain.size() && chain[i + run] == chain[i]) ++run;
        const std::string& name = tree.functions()[chain[i]].name;
        if (!path.empty()) path += " > ";
        if (run >= kSameFunctionShown) {
            path += name + " (x" + std::to_string(run) + ")";
        } else {
            for (std::size_t k = 0; k < run; ++k) path += (k ? " > " : "") + name;
        }
        if (i == 0 && nodes[root].exception != 0) path += " (exception " + std::to_string(nodes[root].exception) + ")";
        i += run;
    }
    return path;
}

}  // namespace sim::profile
