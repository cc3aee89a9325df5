/*
 * Builds the list of functions from the image's symbols and fills the table that maps each
 * halfword of flash and SRAM to a function's id. Ids follow address order after two reserved
 * entries, and names are made distinct in two passes, first by parameters, then by address.
 */
#include "sim/profile/function_table.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace sim::profile {

namespace {

std::string demangled(const std::string& symbol) {
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter. A symbol it
    // cannot demangle, such as a C name, is returned as it is.
    const std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status),
                                                      std::free);
    return status == 0 && text ? std::string(text.get()) : symbol;
}

}  // namespace

FunctionTable::FunctionTable(const ElfImage& image) : byHalfword_((FLASH_SIZE + SRAM_SIZE) / 2, kUnknown) {
    // These two must come first, so that their ids equal kUnknown and kSleep.
    functions_.push_back({"(no function)", 0, 0});
    functions_.push_back({"(asleep)", 0, 0});
    std::vector<const ElfImage::Symbol*> symbols;
    for (const ElfImage::Symbol& s : image.symbols())
        if (s.function && s.size > 0) symbols.push_back(&s);
    // One function an address: the first symbol of those that name it (aliases share it).
    std::stable_sort(symbols.begin(), symbols.end(),
                     [](const ElfImage::Symbol* a, const ElfImage::Symbol* b) { return a->value < b->value; });
    symbols.erase(
        std::unique(symbols.begin(), symbols.end(),
                    [](const ElfImage::Symbol* a, const ElfImage::Symbol* b) { return a->value == b->value; }),
        symbols.end());
    std::map<std::string, unsigned> shown;
    for (const ElfImage::Symbol* s : symbols) ++shown[s->display];
    for (const ElfImage::Symbol* s : symbols) {
        std::string name = shown[s->display] == 1 ? s->display : demangled(s->name);
        const auto id = static_cast<std::uint32_t>(functions_.size());
        functions_.push_back({std::move(name), s->value, s->value + s->size});
        // Bit 0 of a Thumb function's symbol is a mode flag, not part of the address. The 64-bit
        // counter keeps a range that ends near the top of the address space from wrapping.
        for (std::uint64_t at = s->value & ~1u; at < std::uint64_t{s->value} + s->size; at += 2) {
            const auto address = static_cast<std::uint32_t>(at);
            if (address < FLASH_SIZE)
                byHalfword_[address >> 1] = id;
            else if (address - SRAM_BASE < SRAM_SIZE)
                byHalfword_[(FLASH_SIZE + address - SRAM_BASE) >> 1] = id;
        }
    }
    // Names two functions still share (file-local ones of one signature) take their address.
    std::map<std::string, unsigned> names;
    // Counted before any name changes, so every sharer gets its address: one that begins at 0x120
    // gains " @00000120".
    for (const Function& f : functions_) ++names[f.name];
    for (Function& f : functions_)
        if (names[f.name] > 1 && f.end != 0) {
            char at[16];
            std::snprintf(at, sizeof at, " @%08x", f.begin);
            f.name += at;
        }
}

}  // namespace sim::profile
