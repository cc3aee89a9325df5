#pragma once
// What the binutils tools report about one firmware image: sections, load segments, symbols,
// the bytes of its sections and its disassembly.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace image {

// Bit 0 of a vector or a function pointer: the code it leads to is Thumb code.
inline constexpr std::uint32_t kThumb = 1;

// Paths of the cross tools the facts come from.
struct Tools {
    std::string readelf;
    std::string nm;
    std::string objdump;
};

struct Section {
    std::string name;
    std::string type;  // PROGBITS, NOBITS, ...
    std::uint32_t address;
    std::uint32_t fileOffset;
    std::uint32_t size;
    std::string flags;  // readelf's letters: A alloc, W write, X execute
    std::uint32_t alignment;
};

struct Segment {  // a LOAD program header
    std::uint32_t virtualAddress;
    std::uint32_t physicalAddress;
    std::uint32_t fileSize;
    std::uint32_t memorySize;
};

struct Symbol {
    std::uint32_t value;  // Thumb functions without the Thumb bit, as nm shows them
    std::uint32_t size;   // 0 where nm reports none
    char type;            // nm's letter
};

struct Instruction {
    std::uint32_t address;
    std::string mnemonic;  // "adds", "ble.n", ".word"
    std::string operands;  // without objdump's trailing "@ ..." comment
    std::string comment;   // that comment, if any
};

class ImageFacts {
public:
    // Runs the tools on the image; throws std::runtime_error with a tool's output if one fails.
    ImageFacts(const std::filesystem::path& elf, const Tools& tools);

    const std::vector<Section>& sections() const { return sections_; }
    const Section* section(std::string_view name) const;
    const std::vector<Segment>& loadSegments() const { return segments_; }

    std::optional<Symbol> symbol(std::string_view name) const;
    // Address of a symbol that must exist; throws std::runtime_error otherwise.
    std::uint32_t address(std::string_view name) const;

    // Little-endian word at addr in the section holding it (its bytes as stored in the ELF file).
    std::uint32_t word(std::uint32_t addr) const;

    // Instructions of [begin, end), literal pool words included (mnemonic ".word").
    std::vector<Instruction> instructions(std::uint32_t begin, std::uint32_t end) const;
    // Instructions of a function, by its symbol's address and size.
    std::vector<Instruction> function(std::string_view name) const;

private:
    std::vector<Section> sections_;
    std::vector<Segment> segments_;
    std::map<std::string, Symbol, std::less<>> symbols_;
    std::vector<Instruction> disassembly_;
    std::vector<std::uint8_t> file_;
};

// The facts of FIRMWARE_DIR's image `name` (without ".elf"), gathered once for all the checks that
// ask; throws std::runtime_error when the image is missing.
const ImageFacts& factsOf(const std::string& name);

// Target address of a branch instruction's operands ("2cc <name+0x6>"), if it has one.
std::optional<std::uint32_t> branchTarget(const Instruction& instruction);

// Address of the literal a pc-relative load reads ("ldr r0, [pc, #56] @ (2a8 <...>)"), if it is one.
std::optional<std::uint32_t> literalAddress(const Instruction& instruction);

}  // namespace image
