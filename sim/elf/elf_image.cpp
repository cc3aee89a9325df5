/*
 * Turns the bytes of a 32-bit little-endian ARM ELF file into loadable segments and a symbol list,
 * then answers lookups by name and by address. Loading reads the file and hands it to the parser,
 * which checks the header, the segments, the vector table and the symbol tables in that order and
 * throws LoadError at the first thing it cannot accept. Offsets taken from the file are
 * range-checked through the reader before the bytes behind them are used. The address index is
 * built last, because it holds positions in the finished symbol list.
 */
#include "sim/elf/elf_image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#include "sim/elf/symbol_name.h"
#include "sim/input/input_file.h"
#include "sim/input/user_text.h"

namespace sim {

namespace {

// ELF32 layout (System V ABI), the fields this loader needs.
constexpr std::uint8_t kElfMagic[4] = {0x7F, 'E', 'L', 'F'};
constexpr std::size_t kIdentClass = 4;
constexpr std::size_t kIdentData = 5;
constexpr std::uint8_t kClass32 = 1;
constexpr std::uint8_t kClass64 = 2;
constexpr std::uint8_t kDataLittle = 1;
constexpr std::uint16_t kMachineArm = 40;
constexpr std::uint32_t kSegmentLoad = 1;    // PT_LOAD
constexpr std::uint32_t kSectionSymtab = 2;  // SHT_SYMTAB
constexpr std::uint8_t kSymbolFunction = 2;  // STT_FUNC
constexpr std::uint16_t kSectionUndefined = 0;
constexpr std::size_t kHeaderSize = 52;
constexpr std::size_t kProgramHeaderSize = 32;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kSymbolSize = 16;
constexpr std::uint32_t kVectorTableMinBytes = 8;  // initial SP and reset address

// Used in error messages alone; a number not listed here is printed as it is.
std::string machineName(std::uint16_t machine) {
    switch (machine) {
    case 3: return "x86 (i386)";
    case 8: return "MIPS";
    case 20: return "PowerPC";
    case 40: return "ARM";
    case 62: return "x86-64";
    case 183: return "AArch64";
    case 243: return "RISC-V";
    default: return "machine " + std::to_string(machine);
    }
}

// Little-endian access to the file by byte offset. It holds references, so the bytes and the name
// must outlive it.
class Reader {
public:
    Reader(const std::vector<std::uint8_t>& bytes, const std::string& name) : bytes_(bytes), name_(name) {}

    // Compares size with what is left after offset instead of adding the two, since a sum could
    // wrap. In a 100-byte file, 8 bytes at offset 96 throw because only 4 are left.
    void need(std::size_t offset, std::size_t size, const char* what) const {
        if (offset > bytes_.size() || size > bytes_.size() - offset)
            throw LoadError(name_ + ": truncated ELF file (" + what + " at offset " + std::to_string(offset) +
                            " runs past the end of the " + std::to_string(bytes_.size()) + "-byte file)");
    }
    std::uint16_t half(std::size_t offset) const {
        need(offset, 2, "field");
        return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
    }
    std::uint32_t word(std::size_t offset) const {
        need(offset, 4, "field");
        return static_cast<std::uint32_t>(bytes_[offset]) | static_cast<std::uint32_t>(bytes_[offset + 1]) << 8 |
               static_cast<std::uint32_t>(bytes_[offset + 2]) << 16 |
               static_cast<std::uint32_t>(bytes_[offset + 3]) << 24;
    }
    // Does no check of its own: call need() for the whole range first.
    const std::uint8_t* at(std::size_t offset) const { return bytes_.data() + offset; }

private:
    const std::vector<std::uint8_t>& bytes_;
    const std::string& name_;
};

// limit is the length of the region, not its end address. Subtracting keeps ranges near the top of
// the address space from wrapping. With a limit of 0x8000, 4 bytes at base + 0x7FFC fit exactly
// and 8 do not.
bool inside(std::uint32_t address, std::uint32_t size, std::uint32_t base, std::uint32_t limit) {
    return address >= base && address - base <= limit && size <= limit - (address - base);
}

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// The range must lie wholly in one of the two regions.
bool inMemory(std::uint32_t address, std::uint32_t size) {
    return inside(address, size, ElfImage::kFlashBase, ElfImage::kFlashSize) ||
           inside(address, size, ElfImage::kSramBase, ElfImage::kSramSize);
}

std::string memoryMap() {
    return "flash (" + hex(ElfImage::kFlashBase) + ", " + std::to_string(ElfImage::kFlashSize / 1024) +
           " KB) and SRAM (" + hex(ElfImage::kSramBase) + ", " + std::to_string(ElfImage::kSramSize / 1024) + " KB)";
}

}  // namespace

ElfImage ElfImage::load(const std::string& path) {
    std::string contents;
    try {
        contents = readInputFile(path, kLargestFile, "image file");
    } catch (const InputFileError& e) {
        // Rethrown so that callers get the same exception type for a file that cannot be read as
        // for one that cannot be parsed.
        throw LoadError(e.what());
    }
    return parse(std::vector<std::uint8_t>(contents.begin(), contents.end()), shown(path, kShownPath));
}

ElfImage ElfImage::parse(const std::vector<std::uint8_t>& file, const std::string& name) {
    // The size is tested first because the comparison reads four bytes.
    if (file.size() < sizeof kElfMagic || !std::equal(std::begin(kElfMagic), std::end(kElfMagic), file.begin()))
        throw LoadError(name + ": not an ELF file");
    const Reader r(file, name);
    r.need(0, kHeaderSize, "ELF header");
    // Told apart before the general class check so the message can name the machine, whose field
    // is at offset 18 in both classes.
    if (file[kIdentClass] == kClass64)
        throw LoadError(name + ": a 64-bit ELF file (" + machineName(r.half(18)) + "), not a 32-bit ARM image");
    if (file[kIdentClass] != kClass32 || file[kIdentData] != kDataLittle)
        throw LoadError(name + ": not a 32-bit little-endian ELF file");
    const std::uint16_t machine = r.half(18);
    if (machine != kMachineArm) throw LoadError(name + ": a 32-bit ELF file for " + machineName(machine) + ", not ARM");

    ElfImage image;
    image.entry_ = r.word(24);
    const std::uint32_t phoff = r.word(28);
    const std::uint32_t shoff = r.word(32);
    const std::uint16_t phnum = r.half(44);
    const std::uint16_t shnum = r.half(48);
    // The loops below step by the fixed entry sizes, so a file with another size would be misread.
    // The field is ignored when there are no entries.
    if (phnum != 0 && r.half(42) != kProgramHeaderSize)
        throw LoadError(name + ": program headers of " + std::to_string(r.half(42)) + " bytes, not " +
                        std::to_string(kProgramHeaderSize));
    if (shnum != 0 && r.half(46) != kSectionHeaderSize)
        throw LoadError(name + ": section headers of " + std::to_string(r.half(46)) + " bytes, not " +
                        std::to_string(kSectionHeaderSize));

    for (std::uint16_t i = 0; i < phnum; ++i) {
        const std::size_t ph = phoff + std::size_t{i} * kProgramHeaderSize;
        r.need(ph, kProgramHeaderSize, "program header");
        if (r.word(ph) != kSegmentLoad) continue;
        const std::uint32_t offset = r.word(ph + 4);
        const std::uint32_t vaddr = r.word(ph + 8);
        const std::uint32_t paddr = r.word(ph + 12);
        const std::uint32_t filesz = r.word(ph + 16);
        const std::uint32_t memsz = r.word(ph + 20);
        if (filesz > memsz)
            throw LoadError(name + ": loadable segment at " + hex(paddr) + " has " + std::to_string(filesz) +
                            " bytes in the file but only " + std::to_string(memsz) + " in memory");
        // Where the program finds the segment, its zero-filled part (.bss) included, and where its
        // contents are loaded (for initialised data, a copy in flash).
        if (!inMemory(vaddr, memsz))
            throw LoadError(name + ": loadable segment of " + std::to_string(memsz) + " bytes in memory at " +
                            hex(vaddr) + " lies outside " + memoryMap());
        if (filesz == 0) continue;  // .bss: nothing to load, the start-up clears it
        r.need(offset, filesz, "segment contents");
        if (!inMemory(paddr, filesz))
            throw LoadError(name + ": loadable segment of " + std::to_string(filesz) + " bytes at " + hex(paddr) +
                            " lies outside " + memoryMap());
        // Both ranges are half-open, so neighbours may touch: 0x100 bytes at 0 and a segment at
        // 0x100 pass. Overlaps must be refused because loadedWord() ORs together the bytes of
        // every segment that covers an address.
        for (const Segment& other : image.segments_)
            if (paddr < other.address + other.bytes.size() && other.address < paddr + filesz)
                throw LoadError(name + ": loadable segments at " + hex(other.address) + " and " + hex(paddr) +
                                " overlap");
        image.segments_.push_back({paddr, std::vector<std::uint8_t>(r.at(offset), r.at(offset) + filesz)});
    }

    // One segment must start exactly at the flash base and hold both words; two segments of 4
    // bytes each would not do.
    const bool hasVectors = std::any_of(image.segments_.begin(), image.segments_.end(), [](const Segment& s) {
        return s.address == kFlashBase && s.bytes.size() >= kVectorTableMinBytes;
    });
    if (!hasVectors) throw LoadError(name + ": no vector table (nothing of at least two words is loaded at address 0)");

    for (std::uint16_t i = 0; i < shnum; ++i) {
        const std::size_t sh = shoff + std::size_t{i} * kSectionHeaderSize;
        r.need(sh, kSectionHeaderSize, "section header");
        if (r.word(sh + 4) != kSectionSymtab) continue;
        const std::uint32_t symOffset = r.word(sh + 16);
        const std::uint32_t symSize = r.word(sh + 20);
        const std::uint32_t strIndex = r.word(sh + 24);
        // The symbol table's link field is the section index of the string table that holds its
        // names.
        const std::size_t strHeader = shoff + std::size_t{strIndex} * kSectionHeaderSize;
        r.need(strHeader, kSectionHeaderSize, "string table header");
        const std::uint32_t strOffset = r.word(strHeader + 16);
        const std::uint32_t strSize = r.word(strHeader + 20);
        r.need(symOffset, symSize, "symbol table");
        r.need(strOffset, strSize, "string table");
        // An incomplete entry at the end is left out: a 40-byte table gives the entries at 0 and
        // 16, as the one at 32 would end at 48.
        for (std::size_t s = symOffset; s + kSymbolSize <= symOffset + std::size_t{symSize}; s += kSymbolSize) {
            const std::uint32_t nameOffset = r.word(s);
            const std::uint8_t info = *r.at(s + 12);
            // Skips symbols without a name and those the image refers to but does not define. The
            // test against strSize also keeps the subtraction in the strnlen() call below from
            // wrapping.
            if (nameOffset == 0 || nameOffset >= strSize || r.half(s + 14) == kSectionUndefined) continue;
            const char* text = reinterpret_cast<const char*>(r.at(strOffset + nameOffset));
            // The length is bounded by the rest of the table, in case the last name has no
            // terminator.
            const std::string symName(text, strnlen(text, strSize - nameOffset));
            if (symName.starts_with('$')) continue;  // mapping symbols ($t, $d) mark code and data, not names
            // The low four bits hold the type, the high four the binding: 0x12, a global function,
            // gives 2.
            const bool function = (info & 0xF) == kSymbolFunction;
            std::uint32_t value = r.word(s + 4);
            if (function) value &= ~1u;  // Thumb bit
            image.symbols_.push_back({symName, displayName(symName), value, r.word(s + 8), function});
        }
    }
    // A function of size 0 cannot contain an address, so it is left out of the index. Indices,
    // unlike pointers, still hold when the image is copied.
    for (std::size_t i = 0; i < image.symbols_.size(); ++i)
        if (image.symbols_[i].function && image.symbols_[i].size > 0) image.functionsByAddress_.push_back(i);
    std::sort(image.functionsByAddress_.begin(), image.functionsByAddress_.end(),
              [&](std::size_t a, std::size_t b) { return image.symbols_[a].value < image.symbols_[b].value; });
    return image;
}

// Two passes, so an exact match with the name in the file wins even over a display name that comes
// earlier. Among equals the first in the table is returned. The pointer refers into symbols_ and
// lives no longer than the image's list.
const ElfImage::Symbol* ElfImage::findSymbol(std::string_view name) const {
    for (const Symbol& s : symbols_)
        if (s.name == name) return &s;
    for (const Symbol& s : symbols_)
        if (s.display == name) return &s;
    return nullptr;
}

std::optional<std::uint32_t> ElfImage::symbol(std::string_view name) const {
    if (const Symbol* s = findSymbol(name)) return s->value;
    return std::nullopt;
}

std::string ElfImage::symbolAt(std::uint32_t addr) const {
    addr &= ~1u;
    // Finds the first function that starts above addr; the one before it is the candidate.
    const auto after = std::upper_bound(functionsByAddress_.begin(), functionsByAddress_.end(), addr,
                                        [&](std::uint32_t a, std::size_t i) { return a < symbols_[i].value; });
    // Functions do not overlap, so only the last one starting at or below addr can contain it.
    if (after == functionsByAddress_.begin()) return {};
    const Symbol& s = symbols_[*std::prev(after)];
    // Rejects gaps between functions: with one of 0x20 bytes at 0x100 and the next at 0x140,
    // address 0x121 becomes 0x120, and 0x20 < 0x20 fails, so the result is empty.
    return addr - s.value < s.size ? s.display : std::string{};
}

// Built byte by byte, lowest address first, so addr need not be aligned and the word may span two
// segments. Bytes that no segment covers stay 0.
std::uint32_t ElfImage::loadedWord(std::uint32_t addr) const {
    std::uint32_t word = 0;
    for (unsigned byte = 0; byte < 4; ++byte)
        for (const Segment& s : segments_)
            if (addr + byte - s.address < s.bytes.size())
                word |= static_cast<std::uint32_t>(s.bytes[addr + byte - s.address]) << (8 * byte);
    return word;
}

}  // namespace sim
