#pragma once
// A firmware image as the linker left it: the bytes to load into flash and SRAM and the symbol
// table, read from a 32-bit little-endian ARM ELF file.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "board/regs/memory_map.h"

namespace sim {

// The file is not an image this board can run; what() says why.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ElfImage {
public:
    static constexpr std::uint32_t kFlashBase = FLASH_BASE;
    static constexpr std::uint32_t kFlashSize = FLASH_SIZE;
    static constexpr std::uint32_t kSramBase = SRAM_BASE;
    static constexpr std::uint32_t kSramSize = SRAM_SIZE;

    // Bytes loaded at a physical address. For initialised data that is its image in flash
    // (the load address), which the start-up code copies to SRAM.
    struct Segment {
        std::uint32_t address;
        std::vector<std::uint8_t> bytes;
    };

    struct Symbol {
        std::string name;     // as in the file (mangled for C++ names)
        std::string display;  // demangled, without the parameter list
        std::uint32_t value;  // address; for Thumb functions without the Thumb bit
        std::uint32_t size;
        bool function;
    };

    // Far larger than any image for this chip (flash and SRAM with symbols and debug sections).
    static constexpr std::size_t kLargestFile = 16 * 1024 * 1024;

    // Reads a regular file of at most kLargestFile bytes.
    static ElfImage load(const std::string& path);
    // Same checks on an image already in memory; `name` is used in messages.
    static ElfImage parse(const std::vector<std::uint8_t>& file, const std::string& name);

    const std::vector<Segment>& segments() const { return segments_; }
    const std::vector<Symbol>& symbols() const { return symbols_; }
    std::uint32_t entry() const { return entry_; }

    // Value of the symbol with this name, matched against the name in the file first and then
    // against the demangled name (so `pui32Stack` finds a file-local C++ variable).
    std::optional<std::uint32_t> symbol(std::string_view name) const;
    const Symbol* findSymbol(std::string_view name) const;
    // Name of the function whose extent contains addr ("" if none).
    std::string symbolAt(std::uint32_t addr) const;
    // Word at addr in the load image (0 where nothing is loaded).
    std::uint32_t loadedWord(std::uint32_t addr) const;

private:
    std::vector<Segment> segments_;
    std::vector<Symbol> symbols_;
    std::vector<std::size_t> functionsByAddress_;  // indices into symbols_, sorted by value
    std::uint32_t entry_ = 0;
};

}  // namespace sim
