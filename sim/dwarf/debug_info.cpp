/*
 * Gathers an image's line, frame and mapping data into tables looked up by address. Line rows are
 * kept only if they start inside a function symbol of nonzero size, then sorted, and owner ranges
 * are copied to a list of their own. Line and data lookups search for the last entry starting at
 * or before the address, so they depend on sorted tables.
 */
#include "sim/dwarf/debug_info.h"

#include <algorithm>

#include "sim/dwarf/elf_file.h"
#include "sim/dwarf/readers.h"

namespace sim::dwarf {

DebugInfo DebugInfo::read(const std::string& path, const ElfImage& image) {
    const ElfFile file(path);
    DebugInfo info;
    std::vector<LineRange> rows;
    readLineTables(file, info.files_, rows);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> functions;  // [begin, end)
    for (const ElfImage::Symbol& s : image.symbols())
        if (s.function && s.size > 0) functions.emplace_back(s.value, s.value + s.size);
    std::sort(functions.begin(), functions.end());
    const auto inFunction = [&functions](std::uint32_t address) {
        // UINT32_MAX sorts the key after a function starting at this very address, so the one
        // before `after` is the candidate. For [0x100, 0x120), 0x100 is inside and 0x120 is not.
        const auto after = std::upper_bound(functions.begin(), functions.end(), std::pair(address, UINT32_MAX));
        return after != functions.begin() && address < std::prev(after)->second;
    };
    for (const LineRange& row : rows)
        if (row.begin < row.end && inFunction(row.begin)) info.lines_.push_back(row);
    // Stable, so rows sharing an address keep their table order.
    std::stable_sort(info.lines_.begin(), info.lines_.end(),
                     [](const LineRange& a, const LineRange& b) { return a.begin < b.begin; });
    for (const LineRange& row : info.lines_)
        if (row.owner) info.owners_.push_back(row);
    info.frames_ = readFrameSizes(file, image);
    info.mappings_ = readMappingSymbols(file);
    return info;
}

const LineRange* DebugInfo::lineAt(std::uint32_t address) const {
    const auto after = std::upper_bound(owners_.begin(), owners_.end(), address,
                                        [](std::uint32_t a, const LineRange& r) { return a < r.begin; });
    if (after == owners_.begin()) return nullptr;
    const LineRange& range = *std::prev(after);
    // The address may lie in a gap after the range found.
    return address < range.end ? &range : nullptr;
}

std::uint32_t DebugInfo::frameBytes(std::uint32_t functionStart) const {
    const auto at = frames_.find(functionStart);
    return at == frames_.end() ? 0 : at->second;
}

bool DebugInfo::isData(std::uint32_t address) const {
    const auto after = std::upper_bound(mappings_.begin(), mappings_.end(), address,
                                        [](std::uint32_t a, const Mapping& m) { return a < m.address; });
    // An address before the first mapping symbol counts as code.
    return after != mappings_.begin() && std::prev(after)->data;
}

}  // namespace sim::dwarf
