#pragma once
// The functions of an image, from its symbol table, and which one holds each halfword of flash
// and SRAM, for a look-up per block. Besides the image's own there are two: code no symbol holds,
// and the core asleep.
#include <cstdint>
#include <string>
#include <vector>

#include "board/regs/memory_map.h"
#include "sim/elf/elf_image.h"

namespace sim::profile {

class FunctionTable {
public:
    explicit FunctionTable(const ElfImage& image);

    static constexpr std::uint32_t kUnknown = 0;  // code no function symbol holds
    static constexpr std::uint32_t kSleep = 1;    // WFI and WFE: the core asleep
    struct Function {
        std::string name;  // demangled; with its parameters where another function shows the same name
        std::uint32_t begin = 0, end = 0;
    };

    std::uint32_t at(std::uint32_t address) const {
        if (address < FLASH_SIZE) return byHalfword_[address >> 1];
        if (address - SRAM_BASE < SRAM_SIZE) return byHalfword_[(FLASH_SIZE + address - SRAM_BASE) >> 1];
        return kUnknown;
    }
    const Function& operator[](std::uint32_t id) const { return functions_[id]; }
    std::size_t size() const { return functions_.size(); }

private:
    std::vector<Function> functions_;
    std::vector<std::uint32_t> byHalfword_;  // flash, then SRAM
};

}  // namespace sim::profile
