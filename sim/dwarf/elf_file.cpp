/*
 * Opens an image for libelf and libdw and owns the descriptor and both handles, released in
 * reverse order of opening.
 */
#include "sim/dwarf/elf_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/dwarf/debug_info.h"

namespace sim::dwarf {

ElfFile::ElfFile(const std::string& path) {
    // libelf requires this call before its other functions.
    if (elf_version(EV_CURRENT) == EV_NONE) throw DebugInfoError("libelf is out of date");
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw DebugInfoError("cannot open " + path + ": " + std::strerror(errno));
    elf_ = elf_begin(fd_, ELF_C_READ_MMAP, nullptr);
    if (!elf_ || elf_kind(elf_) != ELF_K_ELF) {
        // A throwing constructor gets no destructor call, so what is open is released here.
        if (elf_) elf_end(elf_);
        close(fd_);
        throw DebugInfoError(path + " is not an ELF file");
    }
    dwarf_ = dwarf_begin_elf(elf_, DWARF_C_READ, nullptr);  // null: no debug sections
}

ElfFile::~ElfFile() {
    if (dwarf_) dwarf_end(dwarf_);
    elf_end(elf_);
    close(fd_);
}

}  // namespace sim::dwarf
