#pragma once
// The parts of an image's debug information, each read by a file of its own.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim/dwarf/debug_info.h"
#include "sim/dwarf/elf_file.h"

namespace sim::dwarf {

// Every row of every unit's line table as a range up to the next higher address of its sequence.
void readLineTables(const ElfFile& file, std::vector<std::string>& files, std::vector<LineRange>& lines);
// The largest CFA offset over [begin, end) of each function (by its start) that has call frames.
std::unordered_map<std::uint32_t, std::uint32_t> readFrameSizes(const ElfFile& file, const ElfImage& image);
// The mapping symbols, by address.
std::vector<DebugInfo::Mapping> readMappingSymbols(const ElfFile& file);

}  // namespace sim::dwarf
