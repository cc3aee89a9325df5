/*
 * Collects the facts of an ELF image by running readelf, nm and objdump on it and parsing their
 * text with one regular expression per table. The ImageFacts constructor does all of this up front
 * and also keeps the raw file bytes, so later queries only search memory. Section rows tie
 * addresses to file offsets, which is how word() reads stored values, and symbol rows give
 * function() its address range in the disassembly. factsOf() builds each image on first request
 * and hands out the same object afterwards.
 */
#include "image_facts.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "tool_run.h"

namespace image {
namespace {

// The tool and the path are quoted, but arguments goes in as it is, so that the shell splits it
// into separate options.
std::string run(const std::string& tool, const std::string& arguments, const std::filesystem::path& elf) {
    const std::string command = shellQuote(tool) + " " + arguments + " " + shellQuote(elf.string());
    ToolResult result = runTool(command);
    if (result.exitCode != 0) {
        throw std::runtime_error(command + " failed:\n" + result.output);
    }
    // output is a member of a local, which a plain return would copy; the move avoids copying a
    // whole disassembly.
    return std::move(result.output);
}

std::uint32_t hex(const std::string& text) { return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16)); }

// Calls row(match) for each line of text that matches pattern as a whole.
template <typename Row>
void forEachMatch(const std::string& text, const std::regex& pattern, Row row) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, pattern)) {
            row(m);
        }
    }
}

// The sample row gives address 0, file offset 0x1000, size 0x26c, flags "A" and alignment 4.
// Alignment is the one decimal number kept; the others are hex. The flags group may be empty, for
// sections without flags.
std::vector<Section> parseSections(const std::string& text) {
    // "  [ 1] .intvecs  PROGBITS  00000000 001000 00026c 00   A  0   0  4"
    static const std::regex row(
        R"(^\s*\[\s*\d+\]\s+(\S+)\s+(\S+)\s+([0-9a-f]{8})\s+([0-9a-f]+)\s+([0-9a-f]+)\s+[0-9a-f]+\s+([A-Za-z]*)\s+\d+\s+\d+\s+(\d+)\s*$)");
    std::vector<Section> sections;
    forEachMatch(text, row, [&](const std::smatch& m) {
        sections.push_back(
            {m[1], m[2], hex(m[3]), hex(m[4]), hex(m[5]), m[6], static_cast<std::uint32_t>(std::stoul(m[7]))});
    });
    return sections;
}

std::vector<Segment> parseSegments(const std::string& text) {
    // "  LOAD  0x002000 0x20000000 0x00000410 0x00004 0x00004 RW  0x1000"
    static const std::regex row(
        R"(^\s*LOAD\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s.*$)");
    std::vector<Segment> segments;
    forEachMatch(text, row, [&](const std::smatch& m) {
        segments.push_back({hex(m[1]), hex(m[2]), hex(m[3]), hex(m[4])});
    });
    return segments;
}

std::map<std::string, Symbol, std::less<>> parseSymbols(const std::string& text) {
    // "0000026c 00000054 T ResetISR" or, without a size, "00000286 t zero_loop"
    static const std::regex row(R"(^([0-9a-f]{8})(?: ([0-9a-f]{8}))? (\S) (\S+)$)");
    std::map<std::string, Symbol, std::less<>> symbols;
    forEachMatch(text, row, [&](const std::smatch& m) {
        // A missing size becomes 0, which function() later refuses.
        const std::uint32_t size = m[2].matched ? hex(m[2]) : 0;
        // emplace keeps the first symbol of a name, so later duplicates, such as local symbols of
        // the same name, are dropped.
        symbols.emplace(m[4], Symbol{hex(m[1]), size, m[3].str()[0]});
    });
    return symbols;
}

// Label lines fail the pattern because it wants a tab right after the colon. The operand group is
// lazy, leaving blanks before "@" out of the operands; groups that don't take part yield empty
// strings.
std::vector<Instruction> parseDisassembly(const std::string& text) {
    // " 2cc:\tadds\tr3, #1" and " 2a2:\tbl\t314 <main>" and " 2bc:\t.word\t0xe000ed88"
    static const std::regex row(R"(^\s*([0-9a-f]+):\t(\S+)(?:\t([^@]*?))?\s*(?:@\s*(.*))?$)");
    std::vector<Instruction> instructions;
    forEachMatch(text, row, [&](const std::smatch& m) { instructions.push_back({hex(m[1]), m[2], m[3], m[4]}); });
    return instructions;
}

}  // namespace

ImageFacts::ImageFacts(const std::filesystem::path& elf, const Tools& tools)
    : sections_(parseSections(run(tools.readelf, "-S -W", elf))),
      segments_(parseSegments(run(tools.readelf, "-l -W", elf))),
      symbols_(parseSymbols(run(tools.nm, "-S --defined-only", elf))),
      disassembly_(parseDisassembly(run(tools.objdump, "-d --no-show-raw-insn", elf))) {
    std::ifstream in(elf, std::ios::binary);
    file_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A tool can succeed and still print rows no pattern recognises; this stops such an image from
    // passing as an empty one. Load segments are not required.
    if (sections_.empty() || symbols_.empty() || disassembly_.empty()) {
        throw std::runtime_error("no sections, symbols or code found in " + elf.string());
    }
}

const Section* ImageFacts::section(std::string_view name) const {
    for (const Section& s : sections_) {
        if (s.name == name) {
            // Points into sections_, so it is valid only as long as this object.
            return &s;
        }
    }
    return nullptr;
}

std::optional<Symbol> ImageFacts::symbol(std::string_view name) const {
    const auto it = symbols_.find(name);
    if (it == symbols_.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::uint32_t ImageFacts::address(std::string_view name) const {
    const auto s = symbol(name);
    if (!s) {
        throw std::runtime_error("no symbol " + std::string(name));
    }
    return s->value;
}

std::uint32_t ImageFacts::word(std::uint32_t addr) const {
    for (const Section& s : sections_) {
        // NOBITS sections have no bytes in the file, and sections without A are not loaded, so
        // their addresses could falsely cover addr. All four bytes must lie in one section.
        if (s.type == "PROGBITS" && s.flags.find('A') != std::string::npos && addr >= s.address &&
            addr + 4 <= s.address + s.size) {
            // With .intvecs at address 0 and offset 0x1000, address 4 is read at 0x1004.
            const std::size_t at = s.fileOffset + (addr - s.address);
            if (at + 4 > file_.size()) {
                break;
            }
            // The top byte is widened to unsigned first, since shifting it as an int could reach
            // the sign bit.
            return file_[at] | file_[at + 1] << 8 | file_[at + 2] << 16 |
                   static_cast<std::uint32_t>(file_[at + 3]) << 24;
        }
    }
    throw std::runtime_error("no section holds a word at " + std::to_string(addr));
}

std::vector<Instruction> ImageFacts::instructions(std::uint32_t begin, std::uint32_t end) const {
    std::vector<Instruction> range;
    for (const Instruction& i : disassembly_) {
        if (i.address >= begin && i.address < end) {
            range.push_back(i);
        }
    }
    return range;
}

std::vector<Instruction> ImageFacts::function(std::string_view name) const {
    const auto s = symbol(name);
    if (!s || s->size == 0) {
        throw std::runtime_error("no function " + std::string(name));
    }
    // A symbol at 0x26c of size 0x54 covers [0x26c, 0x2c0).
    return instructions(s->value, s->value + s->size);
}

std::optional<std::uint32_t> branchTarget(const Instruction& instruction) {
    static const std::regex target(R"(^([0-9a-f]+) <[^>]+>$)");
    std::smatch m;
    // Other mnemonics in b, such as bic, are ruled out by their operands, as is "bx lr". Calls
    // count: "bl" with "314 <main>" gives 0x314.
    if (instruction.mnemonic.starts_with("b") && std::regex_match(instruction.operands, m, target)) {
        return hex(m[1]);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> literalAddress(const Instruction& instruction) {
    static const std::regex literal(R"(^\(([0-9a-f]+) <[^>]+>\)$)");
    std::smatch m;
    // The operands hold only an offset from pc; the absolute address comes from objdump's comment,
    // so "(2a8 <...>)" gives 0x2a8. The result is where the literal lies, not its value.
    if (instruction.mnemonic.starts_with("ldr") && instruction.operands.find("[pc") != std::string::npos &&
        std::regex_match(instruction.comment, m, literal)) {
        return hex(m[1]);
    }
    return std::nullopt;
}

const ImageFacts& factsOf(const std::string& name) {
    static std::map<std::string, std::unique_ptr<ImageFacts>> cache;
    // This inserts a null entry for a new name. If the build below throws, the entry stays null
    // and the next call tries again.
    auto& facts = cache[name];
    if (!facts) {
        const auto elf = std::filesystem::path(FIRMWARE_DIR) / (name + ".elf");
        if (!std::filesystem::exists(elf))
            throw std::runtime_error(elf.string() + " is missing: build the firmware first");
        facts = std::make_unique<ImageFacts>(elf, Tools{ARM_READELF, ARM_NM, ARM_OBJDUMP});
    }
    return *facts;
}

}  // namespace image
