// The ARM ELF mapping symbols: $t and $a start code, $d starts data (a literal pool, a jump
// table) within a code section.
#include <gelf.h>

#include <algorithm>

#include "sim/dwarf/readers.h"

namespace sim::dwarf {

// Gathers the marks of every symbol table section into one list sorted by address. An entry's flag
// is true for $d, where data starts, and false for $t and $a.
std::vector<DebugInfo::Mapping> readMappingSymbols(const ElfFile& file) {
    std::vector<DebugInfo::Mapping> mappings;
    Elf* elf = file.elf();
    for (Elf_Scn* section = elf_nextscn(elf, nullptr); section; section = elf_nextscn(elf, section)) {
        GElf_Shdr header;
        // The entry size divides the section size in the loop below, so a table that gives 0 is
        // passed over.
        if (!gelf_getshdr(section, &header) || header.sh_type != SHT_SYMTAB || header.sh_entsize == 0) continue;
        Elf_Data* data = elf_getdata(section, nullptr);
        if (!data) continue;
        for (std::size_t i = 0; i < header.sh_size / header.sh_entsize; ++i) {
            GElf_Sym symbol;
            if (!gelf_getsym(data, static_cast<int>(i), &symbol)) break;
            const char* name = elf_strptr(elf, header.sh_link, symbol.st_name);
            // A mark is two characters, alone or with a suffix after a dot: "$d" and "$d.7" pass,
            // "$data" does not.
            if (!name || name[0] != '$' || (name[2] != '\0' && name[2] != '.')) continue;
            if (name[1] == 'd' || name[1] == 't' || name[1] == 'a')
                mappings.push_back({static_cast<std::uint32_t>(symbol.st_value), name[1] == 'd'});
        }
    }
    // Stable, so marks at the same address keep the order of the table.
    std::stable_sort(mappings.begin(), mappings.end(),
                     [](const DebugInfo::Mapping& a, const DebugInfo::Mapping& b) { return a.address < b.address; });
    return mappings;
}

}  // namespace sim::dwarf
