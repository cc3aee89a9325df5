// Loads and stores: every addressing mode of the single, dual and multiple forms into the data
// scratch (its base and index set up by MOVW/MOVT first), the stack forms within the stream's
// stack region, literal loads, preload hints and exclusive pairs.
#include <algorithm>
#include <array>
#include <bit>
#include <string_view>

#include "tests/difftest/gen_context.h"

namespace difftest {
namespace {

constexpr std::string_view kLoadStore = "load-store";
constexpr std::string_view kDual = "load-store-dual";
constexpr std::string_view kMultiple = "load-store-multiple";
constexpr std::string_view kStack = "stack";
constexpr std::string_view kExclusive = "exclusive";

// A single load or store: its opcode in the 16-bit immediate and register forms and in the first
// halfword of the 32-bit forms (T3's imm12 form is T4's with bit 7 set), and its size.
struct Single {
    std::string_view form;
    unsigned size;
    bool load;
    std::uint32_t imm5;  // 16-bit immediate form's opcode (0: none)
    std::uint32_t reg16;
    std::uint32_t wide;  // 32-bit T4 / register form
};
constexpr std::array<Single, 8> kSingles{{
    {"str", 4, false, 0x6000, 0x5000, 0xF840},
    {"strh", 2, false, 0x8000, 0x5200, 0xF820},
    {"strb", 1, false, 0x7000, 0x5400, 0xF800},
    {"ldr", 4, true, 0x6800, 0x5800, 0xF850},
    {"ldrh", 2, true, 0x8800, 0x5A00, 0xF830},
    {"ldrb", 1, true, 0x7800, 0x5C00, 0xF810},
    {"ldrsh", 2, true, 0, 0x5E00, 0xF930},
    {"ldrsb", 1, true, 0, 0x5600, 0xF910},
}};
constexpr std::uint32_t kImm12Form = 0x0080;  // T3: the T4 opcode with bit 7 set
constexpr std::uint32_t kLiteralBase = 0xF;   // Rn = PC
constexpr std::uint32_t kUp = 1u << 7;        // first halfword's U bit of the literal forms
// Literal offsets stay within the slot, where both cores see the same bytes.
constexpr unsigned kLiteralReach = 64;

std::uint32_t pre(unsigned p, unsigned u, unsigned w) { return 0x800 | (p << 10) | (u << 9) | (w << 8); }

void singleWide(Gen& g, Unit& u, const Single& s) {
    const unsigned rt = g.reg(), rn = g.reg();
    const std::uint32_t addr = g.scratch(s.size, g.singleAlign(s.size));
    switch (g.rng.below(5)) {
    case 0: {  // [Rn, #imm12]
        const std::uint32_t imm = g.rng.below(4096);
        g.load(u, rn, addr - imm);
        u.body.push_back(t32(s.wide | kImm12Form | rn, (rt << 12) | imm, kLoadStore, s.form));
        break;
    }
    case 1: {  // [Rn, #-imm8] and the unprivileged [Rn, #imm8] (LDRT and its kind)
        const std::uint32_t imm = g.rng.below(256);
        const bool unprivileged = g.rng.coin();
        g.load(u, rn, unprivileged ? addr - imm : addr + imm);
        u.body.push_back(
            t32(s.wide | rn, (rt << 12) | (unprivileged ? pre(1, 1, 0) : pre(1, 0, 0)) | imm, kLoadStore, s.form));
        break;
    }
    case 2: {  // pre- and post-indexed, either direction; the base must differ from Rt
        const unsigned base = g.regExcept({rt});
        const std::uint32_t imm = g.rng.below(256);
        const unsigned up = g.rng.below(2), preIndexed = g.rng.below(2);
        const std::uint32_t offset = preIndexed ? (up ? -imm : imm) : 0;
        g.load(u, base, addr + offset);
        u.body.push_back(t32(s.wide | base, (rt << 12) | pre(preIndexed, up, 1) | imm, kLoadStore, s.form));
        break;
    }
    case 3: {  // [Rn, Rm, LSL #imm2]
        const unsigned rm = g.regExcept({rn});
        const unsigned shift = g.rng.below(4);
        const std::uint32_t index = g.rng.below(64);
        g.load(u, rm, index);
        g.load(u, rn, addr - (index << shift));
        u.body.push_back(t32(s.wide | rn, (rt << 12) | (shift << 4) | rm, kLoadStore, s.form));
        break;
    }
    default: {  // a literal, for loads; stores take the imm12 form
        if (!s.load) {
            const std::uint32_t imm = g.rng.below(4096);
            g.load(u, rn, addr - imm);
            u.body.push_back(t32(s.wide | kImm12Form | rn, (rt << 12) | imm, kLoadStore, s.form));
            break;
        }
        u.body.push_back(t32(s.wide | kLiteralBase | (g.rng.coin() ? kUp : 0), (rt << 12) | g.rng.below(kLiteralReach),
                             kLoadStore, s.form));
        break;
    }
    }
}

void singleNarrow(Gen& g, Unit& u, const Single& s) {
    const unsigned rt = g.low(), rn = g.low();
    const std::uint32_t addr = g.scratch(s.size, g.singleAlign(s.size));
    if (s.imm5 != 0 && g.rng.coin()) {
        const std::uint32_t imm = g.rng.below(32);
        g.load(u, rn, addr - imm * s.size);
        u.body.push_back(t16(s.imm5 | (imm << 6) | (rn << 3) | rt, kLoadStore, s.form));
        return;
    }
    const unsigned rm = g.lowExcept({rn});
    const std::uint32_t index = g.rng.below(64);
    g.load(u, rm, index);
    g.load(u, rn, addr - index);
    u.body.push_back(t16(s.reg16 | (rm << 6) | (rn << 3) | rt, kLoadStore, s.form));
}

// PLD and PLI: hints that never fault, whatever the address.
void preload(Gen& g, Unit& u) {
    const unsigned rn = g.reg();
    switch (g.rng.below(5)) {
    case 0: u.body.push_back(t32(0xF890 | rn, 0xF000 | g.rng.below(4096), kLoadStore, "pld")); break;
    case 1: u.body.push_back(t32(0xF810 | rn, 0xFC00 | g.rng.below(256), kLoadStore, "pld")); break;
    case 2: u.body.push_back(t32(0xF810 | rn, 0xF000 | (g.rng.below(4) << 4) | g.reg(), kLoadStore, "pld")); break;
    case 3:
        u.body.push_back(t32(0xF81F | (g.rng.coin() ? kUp : 0), 0xF000 | g.rng.below(4096), kLoadStore, "pld"));
        break;
    default: u.body.push_back(t32(0xF990 | rn, 0xF000 | g.rng.below(4096), kLoadStore, "pli")); break;
    }
}

unsigned count(std::uint32_t list) { return static_cast<unsigned>(std::popcount(list)); }

// Word alignment for the forms that always need it: a fault now and then.
unsigned wordAlign(Gen& g) { return g.rng.percent(95) ? 4 : 1; }

}  // namespace

void loadStore(Gen& g, Unit& u) {
    const unsigned kind = g.rng.below(10);
    if (kind == 0) {
        preload(g, u);
    } else if (kind == 1) {
        u.body.push_back(t16(0x4800 | (g.low() << 8) | g.rng.below(kLiteralReach / 4), kLoadStore, "ldr-literal16"));
    } else if (kind < 5) {
        singleNarrow(g, u, g.rng.pick(kSingles));
    } else {
        singleWide(g, u, g.rng.pick(kSingles));
    }
}

void loadStoreDual(Gen& g, Unit& u) {
    const bool load = g.rng.coin();
    const unsigned rt = g.reg(), rt2 = load ? g.regExcept({rt}) : g.reg();
    const std::string_view form = load ? "ldrd" : "strd";
    if (load && g.rng.percent(15)) {  // literal, word aligned by the PC's alignment
        u.body.push_back(t32(0xE95F | (g.rng.coin() ? kUp : 0),
                             (rt << 12) | (rt2 << 8) | g.rng.below(kLiteralReach / 4), kDual, form));
        return;
    }
    const unsigned rn = g.regExcept({rt, rt2});
    const std::uint32_t imm = g.rng.below(256);
    const std::uint32_t addr = g.scratch(8, wordAlign(g));
    const unsigned mode = g.rng.below(3);  // offset, pre-indexed, post-indexed
    const unsigned up = g.rng.below(2);
    const unsigned p = mode != 2, w = mode != 0;
    g.load(u, rn, p ? (up ? addr - imm * 4 : addr + imm * 4) : addr);
    u.body.push_back(
        t32(0xE840 | (p << 8) | (up << 7) | (w << 5) | (load << 4) | rn, (rt << 12) | (rt2 << 8) | imm, kDual, form));
}

void loadStoreMultiple(Gen& g, Unit& u) {
    const bool load = g.rng.coin();
    if (g.rng.coin()) {  // LDMIA/STMIA of low registers; LDM writes back unless the base is listed
        const unsigned rn = g.low();
        const std::uint32_t list = load ? g.registerList(1, 8) & 0xFF : g.registerList(1, 7, (1u << rn) | 0x1F00);
        const std::uint32_t narrow = list & 0xFF;
        const std::uint32_t regs = narrow ? narrow : (1u << g.lowExcept({rn}));
        g.load(u, rn, g.scratch(4 * count(regs), wordAlign(g)));
        u.body.push_back(t16((load ? 0xC800 : 0xC000) | (rn << 8) | regs, kMultiple, load ? "ldmia16" : "stmia16"));
        return;
    }
    const unsigned rn = g.reg();
    const bool writeback = g.rng.coin();
    const bool decrement = g.rng.coin();
    const std::uint32_t list = g.registerList(2, 8, writeback ? (1u << rn) : 0);
    const unsigned bytes = 4 * count(list);
    const std::uint32_t low = g.scratch(bytes, wordAlign(g));
    g.load(u, rn, decrement ? low + bytes : low);
    static constexpr std::array<std::string_view, 4> forms{"stmia", "ldmia", "stmdb", "ldmdb"};
    u.body.push_back(t32((decrement ? 0xE900 : 0xE880) | (writeback << 5) | (load << 4) | rn, list, kMultiple,
                         forms[decrement * 2 + load]));
}

void stack(Gen& g, Unit& u) {
    const auto push = [&](unsigned bytes) { return g.sp - static_cast<int>(bytes) >= -kSpReach; };
    const auto pop = [&](unsigned bytes) { return g.sp + static_cast<int>(bytes) <= kSpReach; };
    switch (g.rng.below(8)) {
    case 0: {  // PUSH and POP of low registers
        const std::uint32_t list = g.registerList(1, 8) & 0xFF;
        const std::uint32_t regs = list ? list : 1;
        const unsigned bytes = 4 * count(regs);
        if (g.rng.coin() && push(bytes)) {
            u.body.push_back(t16(0xB400 | regs, kStack, "push16"));
            u.spChange = -static_cast<int>(bytes);
        } else if (pop(bytes)) {
            u.body.push_back(t16(0xBC00 | regs, kStack, "pop16"));
            u.spChange = static_cast<int>(bytes);
        }
        break;
    }
    case 1: {  // PUSH.W and POP.W of r0-r12
        const std::uint32_t regs = g.registerList(2, 8);
        const unsigned bytes = 4 * count(regs);
        if (g.rng.coin() && push(bytes)) {
            u.body.push_back(t32(0xE92D, regs, kStack, "push"));
            u.spChange = -static_cast<int>(bytes);
        } else if (pop(bytes)) {
            u.body.push_back(t32(0xE8BD, regs, kStack, "pop"));
            u.spChange = static_cast<int>(bytes);
        }
        break;
    }
    case 2: {  // ADD SP and SUB SP by a multiple of 4
        const unsigned words = g.rng.range(1, 16);
        if (g.rng.coin() && push(4 * words)) {
            u.body.push_back(t16(0xB080 | words, kStack, "sub-sp"));
            u.spChange = -static_cast<int>(4 * words);
        } else if (pop(4 * words)) {
            u.body.push_back(t16(0xB000 | words, kStack, "add-sp"));
            u.spChange = static_cast<int>(4 * words);
        }
        break;
    }
    case 3:
    case 4: {  // STR and LDR [SP, #imm8 * 4]
        const unsigned words = g.rng.below(g.roomAboveSp() / 4);
        u.body.push_back(t16((g.rng.coin() ? 0x9800 : 0x9000) | (g.low() << 8) | words, kStack, "sp-relative16"));
        break;
    }
    case 5: {  // the 32-bit [SP, #imm12] forms of every size
        const Single& s = g.rng.pick(kSingles);
        const unsigned offset = g.rng.below(g.roomAboveSp() / s.size) * s.size;
        u.body.push_back(t32(s.wide | kImm12Form | kSp, (g.reg() << 12) | offset, kStack, "sp-relative"));
        break;
    }
    case 6: {  // LDRD and STRD [SP, #imm8 * 4]
        const bool load = g.rng.coin();
        const unsigned rt = g.reg(), rt2 = load ? g.regExcept({rt}) : g.reg();
        const unsigned words = g.rng.below(g.roomAboveSp() / 4 - 1);
        u.body.push_back(
            t32(0xE9C0 | (load << 4) | kSp, (rt << 12) | (rt2 << 8) | words, kStack, load ? "ldrd-sp" : "strd-sp"));
        break;
    }
    default: {  // VPUSH and VPOP of single registers
        const unsigned first = g.sreg();
        const unsigned regs = g.rng.range(1, std::min(8u, 32 - first));
        const std::uint32_t vd = ((first >> 1) << 12) | 0x0A00 | regs;
        const std::uint32_t d = (first & 1) << 6;
        if (g.rng.coin() && push(4 * regs)) {
            u.body.push_back(t32(0xED2D | d, vd, kStack, "vpush"));
            u.spChange = -static_cast<int>(4 * regs);
        } else if (pop(4 * regs)) {
            u.body.push_back(t32(0xECBD | d, vd, kStack, "vpop"));
            u.spChange = static_cast<int>(4 * regs);
        }
        break;
    }
    }
    if (u.body.empty()) u.body.push_back(t16(0xB000, kStack, "add-sp"));  // no room to move SP: ADD SP, #0
}

void exclusive(Gen& g, Unit& u) {
    u.conditional = false;
    const unsigned rn = g.reg();
    const unsigned rt = g.regExcept({rn});
    const unsigned status = g.regExcept({rn});
    const unsigned value = g.regExcept({status, rn});
    const unsigned size = std::array{1u, 2u, 4u}[g.rng.below(3)];
    const std::uint32_t addr = g.scratch(size, size);
    const std::uint32_t offsetWords = size == 4 ? g.rng.below(64) : 0;
    g.load(u, rn, addr - offsetWords * 4);
    // LDREX{B,H}, STREX{B,H} to the same address, as the monitor requires for a defined result.
    const auto loadExclusive = [&] {
        if (size == 4) return t32(0xE850 | rn, (rt << 12) | 0x0F00 | offsetWords, kExclusive, "ldrex");
        return t32(0xE8D0 | rn, (rt << 12) | (size == 1 ? 0x0F4F : 0x0F5F), kExclusive,
                   size == 1 ? "ldrexb" : "ldrexh");
    };
    const auto storeExclusive = [&] {
        if (size == 4) return t32(0xE840 | rn, (value << 12) | (status << 8) | offsetWords, kExclusive, "strex");
        return t32(0xE8C0 | rn, (value << 12) | 0x0F00 | (size == 1 ? 0x40 : 0x50) | status, kExclusive,
                   size == 1 ? "strexb" : "strexh");
    };
    switch (g.rng.below(3)) {
    case 0: {  // LDREX, an ADD of the loaded value, STREX: succeeds
        u.body.push_back(loadExclusive());
        const std::uint32_t imm = g.modifiedImmediate();
        u.body.push_back(t32(0xF100 | ((imm >> 11) << 10) | rt,
                             (((imm >> 8) & 7) << 12) | (g.regExcept({rn, status}) << 8) | (imm & 0xFF), kExclusive,
                             "add-between"));
        u.body.push_back(storeExclusive());
        break;
    }
    case 1:  // LDREX then STREX at once
        u.body.push_back(loadExclusive());
        u.body.push_back(storeExclusive());
        break;
    default:  // CLREX, then a STREX that fails
        u.body.push_back(t32(0xF3BF, 0x8F2F, kExclusive, "clrex"));
        u.body.push_back(storeExclusive());
        break;
    }
}

}  // namespace difftest
