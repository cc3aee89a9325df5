#pragma once
// An image file opened for elfutils: its ELF handle for the symbol table, its DWARF handle for
// the line tables and call frames (null when the image has no debug information).
#include <string>

#include <elfutils/libdw.h>
#include <libelf.h>

namespace sim::dwarf {

class ElfFile {
public:
    explicit ElfFile(const std::string& path);  // throws DebugInfoError
    ~ElfFile();
    ElfFile(const ElfFile&) = delete;
    ElfFile& operator=(const ElfFile&) = delete;

    Elf* elf() const { return elf_; }
    Dwarf* dwarf() const { return dwarf_; }

private:
    int fd_ = -1;
    Elf* elf_ = nullptr;
    Dwarf* dwarf_ = nullptr;
};

}  // namespace sim::dwarf
