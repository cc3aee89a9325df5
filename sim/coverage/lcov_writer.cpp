/*
 * Turns the counts of a run into one lcov record for each source file that has lines. writeLcov
 * first gathers everything, lines and branches from the line table and functions from the image's
 * symbols, and then sorts and writes it file by file. The counts must be complete by then; the
 * core serves only to decode instructions and to give the symbols.
 */
#include "sim/coverage/lcov_writer.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace sim::coverage {

namespace {

struct Branch {
    std::uint32_t line;
    std::uint64_t executed, taken;
};

struct Function {
    std::uint32_t line;
    std::string name;
    std::uint64_t entries;
};

struct FileRecord {
    std::map<std::uint32_t, std::uint64_t> lines;  // line: times run
    std::vector<Branch> branches;                  // in address order
    std::vector<Function> functions;
};

// The highest count of the instructions in [begin, end), literal pools left out.
std::uint64_t highestCount(const ExecutionCounts& counts, const dwarf::DebugInfo& info, std::uint32_t begin,
                           std::uint32_t end) {
    std::uint64_t highest = 0;
    // Goes by halfwords without decoding: the second half of a four-byte instruction runs with its
    // first, so it does not change the maximum.
    for (std::uint32_t at = begin; at < end; at += 2)
        if (!info.isData(at)) highest = std::max(highest, counts.executions(at));
    return highest;
}

void addBranches(FileRecord& record, const ExecutionCounts& counts, const dwarf::DebugInfo& info, const Emulator& core,
                 const dwarf::LineRange& range) {
    for (std::uint32_t at = range.begin; at < range.end;) {
        if (info.isData(at)) {
            at += 2;
            continue;
        }
        const auto in = core.instructionAt(at);
        // Without a decoded size the next instruction's start is unknown, so the rest of the range
        // is given up.
        if (!in) return;
        // A taken branch ends its block just behind itself, which is the address transfersFrom
        // counts by. For a two-byte branch at 0x200 that is 0x202.
        if (in->conditionalBranch)
            record.branches.push_back({range.line, counts.executions(at), counts.transfersFrom(at + in->size)});
        at += in->size;
    }
}

}  // namespace

void writeLcov(std::ostream& out, const ExecutionCounts& counts, const dwarf::DebugInfo& info, const Emulator& core) {
    std::vector<FileRecord> files(info.files().size());
    std::vector<bool> present(info.files().size());
    for (const dwarf::LineRange& range : info.lines()) {
        FileRecord& record = files[range.file];
        present[range.file] = true;
        std::uint64_t& count = record.lines[range.line];
        // One line may have several ranges, and the highest counts, not the sum: 4 and 9 give 9. A
        // line that never ran still gets its entry, with 0.
        count = std::max(count, highestCount(counts, info, range.begin, range.end));
        if (range.owner) addBranches(record, counts, info, core, range);
    }
    for (const ElfImage::Symbol& s : core.image().symbols()) {
        if (!s.function || s.size == 0) continue;
        // A function is placed at the line of its first address, and that instruction's count
        // gives its entries. One without line information is left out.
        if (const dwarf::LineRange* entry = info.lineAt(s.value))
            files[entry->file].functions.push_back({entry->line, s.name, counts.executions(s.value)});
    }

    // By path, so that two runs of one image give the same file.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (present[i]) order.push_back(i);
    // Sorts indices, not records, since files and info.files() must keep the same numbering.
    std::sort(order.begin(), order.end(),
              [&info](std::size_t a, std::size_t b) { return info.files()[a] < info.files()[b]; });
    for (const std::size_t i : order) {
        FileRecord& record = files[i];
        out << "TN:\nSF:" << info.files()[i] << '\n';
        std::sort(record.functions.begin(), record.functions.end(), [](const Function& a, const Function& b) {
            return std::tie(a.line, a.name) < std::tie(b.line, b.name);
        });
        std::size_t functionsHit = 0;
        for (const Function& f : record.functions) out << "FN:" << f.line << ',' << f.name << '\n';
        for (const Function& f : record.functions) {
            out << "FNDA:" << f.entries << ',' << f.name << '\n';
            functionsHit += f.entries != 0;
        }
        out << "FNF:" << record.functions.size() << "\nFNH:" << functionsHit << '\n';
        // Stable, so that branches of one line keep the order they were added in, and with it
        // their block numbers.
        std::stable_sort(record.branches.begin(), record.branches.end(),
                         [](const Branch& a, const Branch& b) { return a.line < b.line; });
        std::size_t branchesHit = 0;
        std::uint32_t line = 0, block = 0;
        for (const Branch& b : record.branches) {
            block = b.line == line ? block + 1 : 0;
            line = b.line;
            // Branch 0 is the jump, branch 1 the way on; "-" for a branch never reached.
            if (b.executed == 0) {
                out << "BRDA:" << b.line << ',' << block << ",0,-\nBRDA:" << b.line << ',' << block << ",1,-\n";
                continue;
            }
            // Held at 0 because the unsigned difference would wrap if more transfers than
            // executions were counted. With 10 executed and 7 taken it is 3.
            const std::uint64_t notTaken = b.executed > b.taken ? b.executed - b.taken : 0;
            out << "BRDA:" << b.line << ',' << block << ",0," << b.taken << "\nBRDA:" << b.line << ',' << block << ",1,"
                << notTaken << '\n';
            branchesHit += (b.taken != 0) + (notTaken != 0);
        }
        // Each branch has two outcomes, so three branches give BRF 6. Those never reached count
        // here too, but add nothing to BRH.
        out << "BRF:" << 2 * record.branches.size() << "\nBRH:" << branchesHit << '\n';
        std::size_t linesHit = 0;
        for (const auto& [number, count] : record.lines) {
            out << "DA:" << number << ',' << count << '\n';
            linesHit += count != 0;
        }
        out << "LF:" << record.lines.size() << "\nLH:" << linesHit << "\nend_of_record\n";
    }
}

}  // namespace sim::coverage
