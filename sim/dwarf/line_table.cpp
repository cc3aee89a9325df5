// The DWARF line tables: each unit's rows, in sequences of rising addresses, give the line of the
// instructions from a row's address up to the next higher one.
#include <dwarf.h>

#include <filesystem>
#include <unordered_map>

#include "sim/dwarf/readers.h"

namespace sim::dwarf {

namespace {

struct Row {
    Dwarf_Addr address;
    std::uint32_t file;
    int line;
    bool endSequence;
};

void readUnit(Dwarf_Die& unit, std::vector<std::string>& files, std::unordered_map<std::string, std::uint32_t>& known,
              std::vector<LineRange>& lines) {
    Dwarf_Lines* table = nullptr;
    std::size_t count = 0;
    if (dwarf_getsrclines(&unit, &table, &count) != 0) return;
    Dwarf_Attribute attribute;
    const char* compDir = dwarf_formstring(dwarf_attr(&unit, DW_AT_comp_dir, &attribute));
    std::vector<Row> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Dwarf_Line* line = dwarf_onesrcline(table, i);
        Row row{};
        bool end = false;
        if (!line || dwarf_lineaddr(line, &row.address) != 0 || dwarf_lineno(line, &row.line) != 0 ||
            dwarf_lineendsequence(line, &end) != 0)
            continue;
        row.endSequence = end;
        const char* source = dwarf_linesrc(line, nullptr, nullptr);
        std::filesystem::path path(source ? source : "");
        if (path.is_relative() && compDir) path = std::filesystem::path(compDir) / path;
        const std::string name = path.lexically_normal().string();
        const auto [at, added] = known.try_emplace(name, static_cast<std::uint32_t>(files.size()));
        if (added) files.push_back(name);
        row.file = at->second;
        rows.push_back(row);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].endSequence) continue;
        // The range runs to the first later row of the sequence at a higher address (its end row
        // at the latest); the last row at an address owns the instructions there.
        std::size_t next = i + 1;
        while (next < rows.size() && !rows[next].endSequence && rows[next].address == rows[i].address) ++next;
        if (next == rows.size()) break;
        const bool owner = next == i + 1;
        lines.push_back({static_cast<std::uint32_t>(rows[i].address), static_cast<std::uint32_t>(rows[next].address),
                         rows[i].file, static_cast<std::uint32_t>(rows[i].line), owner});
    }
}

}  // namespace

void readLineTables(const ElfFile& file, std::vector<std::string>& files, std::vector<LineRange>& lines) {
    Dwarf* dwarf = file.dwarf();
    if (!dwarf) return;
    std::unordered_map<std::string, std::uint32_t> known;
    Dwarf_Off offset = 0, next = 0;
    std::size_t headerSize = 0;
    while (dwarf_nextcu(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
        Dwarf_Die unit;
        if (dwarf_offdie(dwarf, offset + headerSize, &unit)) readUnit(unit, files, known, lines);
        offset = next;
    }
}

}  // namespace sim::dwarf
