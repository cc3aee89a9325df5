/*
 * Turns a seed into one random instruction stream. generateStream draws weighted classes from a
 * table and has Builder make each into a unit of code, until a random number of units is reached
 * or the next one would not fit in the slot. Builder makes IT blocks and forward branches itself
 * and calls the table's function for the rest. One Gen passes through all of it, holding the
 * random numbers, the SP offset so far and whether an IT block is being filled, so the order of
 * the draws is part of what a seed means: adding or moving one changes the streams.
 */
#include "tests/difftest/generator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <set>

#include "tests/difftest/gen_context.h"

namespace difftest {
namespace {

using Make = void (*)(Gen&, Unit&);
struct Class {
    std::string_view name;
    unsigned weight;
    Make make;  // nullptr for the IT blocks and forward branches the builder makes itself
};
constexpr std::string_view kItBlock = "it-block";
constexpr std::string_view kForwardBranch = "branch";
// The order matters as well as the weights: pickClass walks this table from the top, so moving a
// row changes which class a given random number selects.
constexpr std::array<Class, 31> kClasses{{
    {"dp16", 8, dataProcessing16},
    {"dp-imm", 6, dataProcessingImmediate},
    {"dp-plain-imm", 3, dataProcessingPlainImmediate},
    {"dp-shifted-reg", 6, dataProcessingShiftedRegister},
    {"shift-reg", 3, registerShift},
    {"multiply", 3, multiply},
    {"long-multiply", 3, longMultiply},
    {"dsp-multiply", 4, dspMultiply},
    {"dsp-simd", 4, parallelAddSubtract},
    {"saturate", 3, saturate},
    {"packing", 3, packing},
    {"divide", 3, divide},
    {"bit-field", 3, bitField},
    {"extend", 2, extend},
    {"reverse", 2, reverse},
    {"load-store", 8, loadStore},
    {"load-store-dual", 3, loadStoreDual},
    {"load-store-multiple", 3, loadStoreMultiple},
    {"stack", 4, stack},
    {"exclusive", 2, exclusive},
    {"hint", 2, hint},
    {"status-register", 3, statusRegister},
    {"fp-arith", 7, fpArithmetic},
    {"fp-compare", 3, fpCompare},
    {"fp-convert", 4, fpConvert},
    {"fp-move", 3, fpMove},
    {"fp-load-store", 4, fpLoadStore},
    {"fp-status", 2, fpStatus},
    {kItBlock, 6, nullptr},
    {kForwardBranch, 5, nullptr},
    {"exception", 0, exceptionCall},  // only as a stream's last unit
}};

constexpr unsigned kLoaderBytes = 16;      // the slot's MOVW, MOVT, LDM and LDR of r0-r12
constexpr unsigned kFinalBranchBytes = 4;  // B.W to the dump
// 512 - 16 - 4 leaves 492 bytes for the stream itself. The loader and the final branch are written
// by HarnessImage::build, so these sizes must agree with what it emits.
constexpr unsigned kStreamBytes = DT_SLOT_BYTES - kLoaderBytes - kFinalBranchBytes;
constexpr unsigned kMaxUnits = 24;
constexpr unsigned kUndefinedPercent = 8;
constexpr unsigned kExceptionPercent = 3;
constexpr unsigned kTrapPercent = 20;

unsigned bytesOf(const std::vector<Instruction>& instructions) {
    unsigned n = 0;
    for (const auto& i : instructions) n += i.bytes();
    return n;
}

// Weighted draw among the classes that `allowed` accepts, whose weights must not sum to 0. With
// every class allowed, r = 0 to 7 gives dp16 (weight 8), while r = 8 becomes 0 after the
// subtraction and gives dp-imm. A class of weight 0 is never chosen in the loop, because r < 0
// cannot hold for an unsigned r.
const Class& pickClass(Gen& g, bool (*allowed)(const Class&)) {
    unsigned total = 0;
    for (const auto& c : kClasses) total += allowed(c) ? c.weight : 0;
    unsigned r = g.rng.below(total);
    for (const auto& c : kClasses) {
        if (!allowed(c)) continue;
        if (r < c.weight) return c;
        r -= c.weight;
    }
    return kClasses.front();
}

// The exception class passes this test too; only its weight of 0 keeps it out of IT blocks.
bool plainClass(const Class& c) { return c.make != nullptr; }
bool anyClass(const Class&) { return true; }
// IT blocks stay allowed, which is why gapUnits also passes allowBranch = false: together they
// stop a gap from holding another gap and the recursion from growing.
bool noBranch(const Class& c) { return c.name != kForwardBranch; }

std::vector<Instruction> flatten(const Unit& u) {
    std::vector<Instruction> out = u.setup;
    out.insert(out.end(), u.body.begin(), u.body.end());
    return out;
}

class Builder {
public:
    explicit Builder(Gen& g) : g_(g) {}

    // One unit of the class, as it goes into the stream.
    std::vector<Instruction> unit(const Class& c, bool allowBranch) {
        // These two names must be handled before the call below, since their make pointer is null.
        if (c.name == kItBlock) return itBlock(allowBranch);
        if (c.name == kForwardBranch) return forwardBranch();
        Unit u;
        c.make(g_, u);
        // Later units are generated against this running offset, so a caller that discards the
        // unit has to put the old value back.
        g_.sp += u.spChange;
        return flatten(u);
    }

private:
    // Units that may be branched over: they must leave SP where it was.
    std::vector<Instruction> gapUnits() {
        std::vector<Instruction> gap;
        const unsigned units = g_.rng.range(1, 3);
        for (unsigned k = 0; k < units; ++k) {
            const int sp = g_.sp;
            auto unitCode = unit(pickClass(g_, noBranch), false);
            // A branch over the gap would skip the SP change, leaving SP different on the two
            // paths. Dropped units are not replaced, so the gap may end up empty and then gets a
            // NOP.
            if (g_.sp != sp) {  // drop it
                g_.sp = sp;
                continue;
            }
            gap.insert(gap.end(), unitCode.begin(), unitCode.end());
        }
        if (gap.empty()) gap.push_back(t16(0xBF00, "hint", "nop16"));
        return gap;
    }

    // The gap is built first because its size decides which encodings can reach over it. Thumb
    // offsets count from the branch's address + 4: a 16-bit branch is followed by the gap at +2,
    // so its offset is gapBytes - 2, while a 32-bit one is followed by it at +4 and uses gapBytes.
    // For a 10-byte gap that is 8 or 10.
    std::vector<Instruction> forwardBranch() {
        std::vector<Instruction> gap = gapUnits();
        const unsigned gapBytes = bytesOf(gap);
        std::vector<Instruction> out;
        const unsigned kind = g_.rng.below(4);
        // CBZ and CBNZ reach at most 126 bytes forward, hence gaps of up to 128. A larger gap
        // falls through to the conditional branches below.
        if (kind == 0 && gapBytes <= 128) {  // CBZ, CBNZ on a low register
            out.push_back(compareBranch(g_.rng.coin(), g_.low(), gapBytes - 2));
        } else if (kind == 1 || gapBytes > 256) {
            out.push_back(branchConditional32(g_.cond(), gapBytes));
        } else if (kind == 2 && g_.rng.percent(20)) {  // never taken... or always: B skips its gap
            out.push_back(branch16(gapBytes - 2));
        } else {
            // Its largest forward offset is 254, and gaps above 256 bytes have already gone to the
            // 32-bit form.
            out.push_back(branchConditional16(g_.cond(), gapBytes - 2));
        }
        out.insert(out.end(), gap.begin(), gap.end());
        return out;
    }

    // IT with one to four conditional instructions; the last may be a branch over a gap. Only
    // the first may need a setup, which goes before the IT.
    std::vector<Instruction> itBlock(bool allowBranch) {
        const unsigned cond = g_.cond();
        const unsigned count = g_.rng.range(1, 4);
        std::vector<Instruction> setup, body;
        for (unsigned k = 0; k < count; ++k) {
            // Classes are drawn again until one yields a single conditional instruction that
            // leaves SP alone. A setup is accepted just for k = 0, because later ones would have
            // to sit inside the block. If 32 attempts fail, the position is skipped, so the block
            // can be shorter than count.
            for (unsigned attempt = 0; attempt < 32; ++attempt) {
                Unit u;
                // Set only around make, so that the units of the gap below are generated as
                // ordinary code outside the block.
                g_.inIt = true;
                pickClass(g_, plainClass).make(g_, u);
                g_.inIt = false;
                if (!u.conditional || u.body.size() != 1 || u.spChange != 0 || (!u.setup.empty() && k != 0)) continue;
                setup.insert(setup.end(), u.setup.begin(), u.setup.end());
                body.push_back(u.body.front());
                // An ISB in an IT block is a case of its own for the known divergences.
                if (body.back().form == "isb") body.back().form = "isb-in-it-block";
                break;
            }
        }
        if (body.empty()) body.push_back(t16(0xBF00, "hint", "nop16"));
        std::vector<Instruction> gap;
        // A block holds four instructions at most and a branch must be its last, so there has to
        // be a free place. The plain B encodings are used because the IT supplies the condition.
        if (allowBranch && body.size() < 4 && g_.rng.percent(25)) {
            gap = gapUnits();
            const unsigned gapBytes = bytesOf(gap);
            body.push_back(g_.rng.coin() && gapBytes <= 256 ? branch16(gapBytes - 2)
                                                            : branch32(static_cast<std::int32_t>(gapBytes)));
        }
        // mask: for each instruction after the first, its then/else bit, then a closing 1.
        std::uint32_t mask = 1u << (4 - body.size());
        for (unsigned k = 1; k < body.size(); ++k) {
            const unsigned isElse = g_.rng.below(2);
            mask |= ((cond & 1) ^ isElse) << (4 - k);
        }
        // The IT says whether its block accesses memory, which the known divergences may name.
        const bool memory = std::any_of(body.begin(), body.end(), [](const Instruction& i) {
            return i.group.find("load-store") != std::string_view::npos || i.group == "stack" ||
                   i.group == "fp-load-store";
        });
        std::vector<Instruction> out = setup;
        out.push_back(t16(0xBF00 | (cond << 4) | mask, kItBlock, memory ? "it-memory" : "it"));
        out.insert(out.end(), body.begin(), body.end());
        out.insert(out.end(), gap.begin(), gap.end());
        return out;
    }

    Gen& g_;
};

}  // namespace

// Draws until the register is not in the list, so the list must leave at least one that reg() can
// return; otherwise this never ends.
unsigned Gen::regExcept(std::initializer_list<unsigned> others) {
    for (;;) {
        const unsigned r = reg();
        if (std::find(others.begin(), others.end(), r) == others.end()) return r;
    }
}

unsigned Gen::lowExcept(std::initializer_list<unsigned> others) {
    for (;;) {
        const unsigned r = low();
        if (std::find(others.begin(), others.end(), r) == others.end()) return r;
    }
}

// An address where `bytes` bytes fit inside the scratch area. Rounding down to `align` can only
// move the access away from the end: for 4 bytes aligned to 4, offset 1019 becomes 1016, and the
// largest, 1020, ends exactly at 1024. `align` must not be 0.
std::uint32_t Gen::scratch(unsigned bytes, unsigned align) {
    const std::uint32_t offset = rng.below(DT_SCRATCH_BYTES - bytes + 1);
    return DT_SCRATCH + offset - offset % align;
}

// Puts the constant into rd through the unit's setup, ahead of its body. The 16 bits are scattered
// over the encoding as imm4:i:imm3:imm8. MOVW clears the upper half of rd, so MOVT is needed only
// when that half is not zero.
void Gen::load(Unit& unit, unsigned rd, std::uint32_t value) {
    const auto wide = [&](std::uint32_t first, std::uint32_t imm16, std::string_view form) {
        unit.setup.push_back(t32(first | ((imm16 >> 11 & 1) << 10) | (imm16 >> 12),
                                 ((imm16 >> 8 & 7) << 12) | (rd << 8) | (imm16 & 0xFF), "setup", form));
    };
    wide(0xF240, value & 0xFFFF, "movw");
    if (value >> 16) wide(0xF2C0, value >> 16, "movt");
}

std::uint32_t Gen::modifiedImmediate() {
    // The top five bits are the rotation and the low seven are bcdefgh, with the leading 1
    // implied: 0x400 is rotation 8 of 0x80, which is 0x80000000.
    if (rng.coin()) return (rng.range(8, 31) << 7) | rng.below(128);  // a rotated 1bcdefgh
    const unsigned pattern = rng.below(4);  // 00000000 00000000 00000000 abcdefgh, or its repeats
    // The repeating patterns start from 1 because a zero byte there is UNPREDICTABLE; the plain
    // byte may be 0.
    return (pattern << 8) | (pattern == 0 ? rng.below(256) : rng.range(1, 255));
}

// A bit mask of distinct registers outside `without`. The count is capped at the number of
// candidates, which keeps the loop finite and may give fewer than minCount.
std::uint32_t Gen::registerList(unsigned minCount, unsigned maxCount, std::uint32_t without) {
    std::vector<unsigned> candidates;
    for (unsigned r = 0; r < kRegisters; ++r) {
        if (!(without >> r & 1)) candidates.push_back(r);
    }
    const unsigned n = std::min<unsigned>(rng.range(minCount, maxCount), static_cast<unsigned>(candidates.size()));
    std::uint32_t list = 0;
    // A register drawn twice sets the same bit again, so the loop counts bits, not draws.
    while (static_cast<unsigned>(std::popcount(list)) < n)
        list |= 1u << candidates[rng.below(static_cast<std::uint32_t>(candidates.size()))];
    return list;
}

Stream generateStream(std::uint64_t seed) {
    Gen g(seed);
    Stream s;
    s.seed = seed;
    if (g.rng.percent(kTrapPercent)) s.ccr |= kCcrUnalignTrp;
    if (g.rng.percent(kTrapPercent)) s.ccr |= kCcrDiv0Trp;
    // The trap bits are settled before any unit is made, so the class functions can take them into
    // account through g.
    g.ccr = s.ccr;
    Builder builder(g);
    const unsigned units = g.rng.range(1, kMaxUnits);
    // Room for the ending: an undefined encoding or an exception call, 4 bytes at most.
    const unsigned budget = kStreamBytes - 4;
    for (unsigned k = 0; k < units; ++k) {
        const int sp = g.sp;
        auto code = builder.unit(pickClass(g, anyClass), true);
        // The first unit that does not fit ends the stream, and SP goes back so that g describes
        // only the code that was kept.
        if (bytesOf(s.instructions) + bytesOf(code) > budget) {
            g.sp = sp;
            break;
        }
        s.instructions.insert(s.instructions.end(), code.begin(), code.end());
    }
    // At most one special ending: the exception call is considered only when the undefined
    // encoding was not chosen, so its 3 percent applies to the other 92, or about 2.8 percent of
    // all streams.
    if (g.rng.percent(kUndefinedPercent)) {
        s.instructions.push_back(undefinedEncoding(g));
        s.endsUndefined = true;
    } else if (g.rng.percent(kExceptionPercent)) {
        Unit u;
        exceptionCall(g, u);
        s.instructions.insert(s.instructions.end(), u.body.begin(), u.body.end());
    }
    return s;
}

std::vector<ClassInfo> generatorClasses() {
    std::vector<ClassInfo> out;
    for (const auto& c : kClasses) out.push_back({c.name, c.weight});
    return out;
}

// The stream as it lies in memory: a wide instruction contributes its first halfword, then its
// second.
std::vector<std::uint16_t> Stream::halfwords() const {
    std::vector<std::uint16_t> out;
    for (const auto& i : instructions) {
        out.push_back(i.first);
        if (i.wide) out.push_back(i.second);
    }
    return out;
}

unsigned Stream::bytes() const { return bytesOf(instructions); }

// Each "group/form" name once, in order of first appearance; the set only filters repeats.
std::vector<std::string> Stream::forms() const {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& i : instructions) {
        std::string name = std::string(i.group) + "/" + std::string(i.form);
        if (seen.insert(name).second) out.push_back(std::move(name));
    }
    return out;
}

}  // namespace difftest
