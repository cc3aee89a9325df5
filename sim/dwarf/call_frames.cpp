// Call frames (.debug_frame, else .eh_frame): a function's rows give its CFA as the stack pointer
// plus an offset, which grows as the prologue pushes and reserves; the largest is how far below
// its entry stack pointer the function's own frame reaches.
#include <dwarf.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "sim/dwarf/readers.h"

namespace sim::dwarf {

namespace {

constexpr Dwarf_Word kStackPointer = 13;  // r13 in the ARM DWARF register numbering

struct CfiEnd {
    bool owned;
    void operator()(Dwarf_CFI* cfi) const {
        if (owned) dwarf_cfi_end(cfi);
    }
};

std::uint32_t largestOffset(Dwarf_CFI* cfi, std::uint32_t begin, std::uint32_t end) {
    std::uint32_t largest = 0;
    for (Dwarf_Addr at = begin; at < end;) {
        Dwarf_Frame* raw = nullptr;
        if (dwarf_cfi_addrframe(cfi, at, &raw) != 0) break;
        const std::unique_ptr<Dwarf_Frame, void (*)(void*)> frame(raw, std::free);
        Dwarf_Op* ops = nullptr;
        std::size_t count = 0;
        if (dwarf_frame_cfa(frame.get(), &ops, &count) == 0 && count == 1 && ops[0].atom == DW_OP_bregx &&
            ops[0].number == kStackPointer && static_cast<Dwarf_Sword>(ops[0].number2) > 0)
            largest = std::max(largest, static_cast<std::uint32_t>(ops[0].number2));
        Dwarf_Addr start = 0, stop = 0;
        bool signal = false;
        if (dwarf_frame_info(frame.get(), &start, &stop, &signal) < 0 || stop <= at) break;
        at = stop;
    }
    return largest;
}

}  // namespace

std::unordered_map<std::uint32_t, std::uint32_t> readFrameSizes(const ElfFile& file, const ElfImage& image) {
    std::unordered_map<std::uint32_t, std::uint32_t> sizes;
    Dwarf_CFI* debugFrame = file.dwarf() ? dwarf_getcfi(file.dwarf()) : nullptr;
    const std::unique_ptr<Dwarf_CFI, CfiEnd> cfi(debugFrame ? debugFrame : dwarf_getcfi_elf(file.elf()),
                                                 CfiEnd{debugFrame == nullptr});
    if (!cfi) return sizes;
    for (const ElfImage::Symbol& s : image.symbols())
        if (s.function && s.size > 0) sizes.emplace(s.value, largestOffset(cfi.get(), s.value, s.value + s.size));
    return sizes;
}

}  // namespace sim::dwarf
