/*
 * Builds runnable harness images by overwriting bytes in a copy of an ELF file. The constructor
 * reads the file once and keeps its bytes, four symbol addresses and the loadable segments.
 * build() then writes the stream count and, for each stream, an initial state and a slot of code,
 * all through patch(), which turns a target address into a file offset. The file's size and
 * headers stay as they were.
 */
#include "tests/difftest/harness_image.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "sim/elf/elf_image.h"
#include "tests/difftest/gen_context.h"
#include "tests/difftest/harness_layout.h"
#include "tests/difftest/initial_state.h"

namespace difftest {
namespace {

static_assert(HarnessImage::kMaxStreams == DT_MAX_STREAMS);

// ELF32 header and program header fields.
constexpr std::size_t kPhOff = 0x1C, kPhEntSize = 0x2A, kPhNum = 0x2C;
// The physical address is used, so the symbols of the patched tables must lie where their bytes
// are loaded.
constexpr std::size_t kPType = 0, kPOffset = 4, kPPaddr = 12, kPFilesz = 16;
constexpr std::uint32_t kPtLoad = 1;

// The slot's loader: MOVW/MOVT r12 = the state, LDMIA r12, {r0-r11}, LDR r12, [r12, #48].
constexpr unsigned kLoaderBase = 12;
constexpr unsigned kLoaderBytes = 16;

// Reads a little-endian field of up to four bytes and throws if it would run past the end of the
// file.
std::uint32_t get(const std::vector<std::uint8_t>& f, std::size_t at, unsigned bytes) {
    if (at + bytes > f.size()) throw std::runtime_error("harness ELF truncated");
    std::uint32_t v = 0;
    for (unsigned b = 0; b < bytes; ++b) v |= static_cast<std::uint32_t>(f[at + b]) << (8 * b);
    return v;
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t h) {
    out.push_back(static_cast<std::uint8_t>(h));
    out.push_back(static_cast<std::uint8_t>(h >> 8));
}

void put(std::vector<std::uint8_t>& out, const Instruction& i) {
    put16(out, i.first);
    if (i.wide) put16(out, i.second);
}

// MOVW or MOVT of a 16-bit value, split into imm4:i:imm3:imm8 as in Gen::load.
Instruction movImmediate(std::uint32_t first, unsigned rd, std::uint32_t imm16) {
    return t32(first | ((imm16 >> 11 & 1) << 10) | (imm16 >> 12), ((imm16 >> 8 & 7) << 12) | (rd << 8) | (imm16 & 0xFF),
               "harness", "loader");
}

}  // namespace

HarnessImage::HarnessImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the harness image " + path);
    file_.assign(std::istreambuf_iterator<char>(in), {});
    const auto image = sim::ElfImage::parse(file_, path);
    const auto symbol = [&](const char* name) {
        const auto value = image.symbol(name);
        if (!value) throw std::runtime_error(path + " has no symbol " + name);
        return *value;
    };
    count_ = symbol("difftest_count");
    states_ = symbol("difftest_states");
    slots_ = symbol("difftest_slots");
    dump_ = symbol("difftest_dump");
    const std::uint32_t phoff = get(file_, kPhOff, 4);
    const std::uint32_t entSize = get(file_, kPhEntSize, 2);
    const std::uint32_t count = get(file_, kPhNum, 2);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t ph = phoff + i * entSize;
        // Only PT_LOAD entries tie file bytes to target addresses, so the others are of no use to
        // patch().
        if (get(file_, ph + kPType, 4) != kPtLoad) continue;
        segments_.push_back({get(file_, ph + kPPaddr, 4), get(file_, ph + kPOffset, 4), get(file_, ph + kPFilesz, 4)});
    }
}

// Must match the layout build() writes: for index 1 it is slots_ + 512 + 16.
std::uint32_t HarnessImage::streamAddress(std::size_t index) const {
    return slots_ + static_cast<std::uint32_t>(index) * DT_SLOT_BYTES + kLoaderBytes;
}

// The whole range must lie in the file-backed part of one segment. With a segment at address
// 0x1000 and offset 0x200, address 0x1010 is byte 0x210 of the file. Sizes come from p_filesz, so
// zero-initialised memory, which has no bytes in the file, ends in the exception.
void HarnessImage::patch(std::vector<std::uint8_t>& file, std::uint32_t address,
                         std::span<const std::uint8_t> bytes) const {
    for (const auto& s : segments_) {
        if (address >= s.address && address + bytes.size() <= s.address + s.size) {
            std::copy(bytes.begin(), bytes.end(), file.begin() + s.offset + (address - s.address));
            return;
        }
    }
    throw std::runtime_error("harness image has no loaded bytes at the slot or state table");
}

std::vector<std::uint8_t> HarnessImage::build(std::span<const Stream> streams) const {
    if (streams.size() > kMaxStreams) throw std::runtime_error("too many streams for one harness image");
    // Working on a copy leaves file_ untouched, so one HarnessImage can build any number of
    // images.
    std::vector<std::uint8_t> file = file_;
    const auto n = static_cast<std::uint32_t>(streams.size());
    // The count is a little-endian word; two bytes are enough because kMaxStreams is 200.
    const std::array<std::uint8_t, 4> countBytes{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), 0, 0};
    patch(file, count_, countBytes);
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const Stream& s = streams[i];
        const std::uint32_t state = states_ + static_cast<std::uint32_t>(i) * DT_STATE_BYTES;
        patch(file, state, encode(initialState(s.seed, s.ccr)));

        const std::uint32_t slot = slots_ + static_cast<std::uint32_t>(i) * DT_SLOT_BYTES;
        std::vector<std::uint8_t> code;
        // r12 holds the state's address until the last loader instruction. It is left out of the
        // LDM list so that it survives to address its own value at 4 * 12 = 48, and that final LDR
        // overwrites it.
        put(code, movImmediate(0xF240, kLoaderBase, state & 0xFFFF));
        put(code, movImmediate(0xF2C0, kLoaderBase, state >> 16));
        put(code, t32(0xE890 | kLoaderBase, 0x0FFF, "harness", "loader"));  // LDMIA r12, {r0-r11}
        put(code, t32(0xF8D0 | kLoaderBase, (kLoaderBase << 12) | (4 * kLoaderBase), "harness",
                      "loader"));  // LDR r12, [r12, #48]
        for (const auto& insn : s.instructions) put(code, insn);
        const std::uint32_t branchAt = slot + static_cast<std::uint32_t>(code.size());
        // B.W counts from its own address + 4. The symbol's bit 0 only marks Thumb code and must
        // not enter the offset. If loader and stream take 116 bytes, the branch sits at slot + 116
        // and the offset is dump - (slot + 120).
        put(code, branch32(static_cast<std::int32_t>((dump_ & ~1u) - (branchAt + 4))));
        // The check has to come before the resize, which would otherwise cut off the end of a long
        // stream together with its branch.
        if (code.size() > DT_SLOT_BYTES) throw std::runtime_error("stream too long for its slot");
        // Filling up with zeros makes the patch cover the full slot, so nothing the slot held
        // before remains behind the branch.
        code.resize(DT_SLOT_BYTES, 0);
        patch(file, slot, code);
    }
    return file;
}

}  // namespace difftest
