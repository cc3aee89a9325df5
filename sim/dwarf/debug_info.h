#pragma once
// What an image's debug information tells about its code, for line coverage and profiles: the
// source line of each address (the DWARF line tables), how far below its entry stack pointer each
// function's own frame reaches (the largest CFA offset of its call-frame rows), and where literal
// pools sit inside code (the ARM mapping symbols $d). Read once, with elfutils' libdw and libelf.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sim/elf/elf_image.h"

namespace sim::dwarf {

// The file cannot be read as an ELF image; what() says why.
struct DebugInfoError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Addresses [begin, end) hold code of `line` of files()[file].
struct LineRange {
    std::uint32_t begin, end;
    std::uint32_t file;
    std::uint32_t line;
    // Several rows may share an address (a function's opening line and its first statement): each
    // of their lines counts as executed with the instructions there, and the last row, the owner,
    // is the line those instructions are attributed to. Owner ranges never overlap.
    bool owner;
};

class DebugInfo {
public:
    // Reads the image file at `path`; `image` is that file loaded, whose function symbols bound
    // the code (rows outside every function, left by code the linker dropped, are ignored). An
    // image without debug sections gives no lines and no frames.
    static DebugInfo read(const std::string& path, const ElfImage& image);

    const std::vector<std::string>& files() const { return files_; }
    const std::vector<LineRange>& lines() const { return lines_; }  // by begin
    // The owner range holding `address`, or null.
    const LineRange* lineAt(std::uint32_t address) const;
    // Bytes below its entry stack pointer that the frame of the function starting at `address`
    // reaches (0 when the image has no call frames for it).
    std::uint32_t frameBytes(std::uint32_t functionStart) const;
    bool isData(std::uint32_t address) const;  // inside a literal pool between instructions

    // What the readers fill in.
    struct Mapping {
        std::uint32_t address;
        bool data;  // from here on the section holds data ($d), else code ($t, $a)
    };

private:
    std::vector<std::string> files_;
    std::vector<LineRange> lines_;
    std::vector<LineRange> owners_;
    std::unordered_map<std::uint32_t, std::uint32_t> frames_;
    std::vector<Mapping> mappings_;  // by address
};

}  // namespace sim::dwarf
