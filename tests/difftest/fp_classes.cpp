// FPv4-SP: single-precision arithmetic, fused and chained multiply-accumulates, compares,
// conversions (integer, fixed point, half precision), moves to and from core registers, the
// single and double loads and stores and their multiple forms, and FPSCR access.
#include <array>
#include <string_view>

#include "tests/difftest/gen_context.h"

namespace difftest {
namespace {

constexpr std::string_view kFpArith = "fp-arith";
constexpr std::string_view kFpCompare = "fp-compare";
constexpr std::string_view kFpConvert = "fp-convert";
constexpr std::string_view kFpMove = "fp-move";
constexpr std::string_view kFpLoadStore = "fp-load-store";
constexpr std::string_view kFpStatus = "fp-status";

constexpr std::uint32_t kSingle = 0x0A00;  // coprocessor 10: single precision
constexpr std::uint32_t kDouble = 0x0B00;  // coprocessor 11: double-precision transfers

// Sd, Sn, Sm split into their four-bit field and the extra bit.
std::uint32_t vd(unsigned s) { return (s >> 1) << 12; }
// The extra bit is the register number's lowest: s5 gives field 2 in vd and 1 here, so 0x2000 in
// the second halfword and 0x40 in the first.
std::uint32_t dBit(unsigned s) { return (s & 1) << 6; }
std::uint32_t vn(unsigned s) { return s >> 1; }
std::uint32_t nBit(unsigned s) { return (s & 1) << 7; }
// Unlike the other two operands, both parts of Sm sit in the second halfword: s7 gives 3 | 0x20 =
// 0x23.
std::uint32_t vm(unsigned s) { return (s >> 1) | ((s & 1) << 5); }

// FPSCR values a stream may write: flags, rounding mode, FZ, DN, AHP and the cumulative
// exception bits; nothing in the reserved fields.
constexpr std::uint32_t kFpscrWritable = 0xF7C0'009F;

}  // namespace

// Draws all three registers up front, whichever shape follows; they may coincide, so an accumulate
// can read and write one register. Shapes are weighted 7:2:1 between three-operand, two-operand
// and immediate forms.
void fpArithmetic(Gen& g, Unit& u) {
    const unsigned d = g.sreg(), n = g.sreg(), m = g.sreg();
    struct Op {
        std::uint32_t first;
        unsigned op;
        std::string_view form;
    };
    // `first` is the first halfword without its register bits; `op` becomes bit 6 of the second
    // halfword and tells apart the two operations that share a `first`.
    static constexpr std::array<Op, 13> threeOperand{{{0xEE00, 0, "vmla"},
                                                      {0xEE00, 1, "vmls"},
                                                      {0xEE10, 0, "vnmls"},
                                                      {0xEE10, 1, "vnmla"},
                                                      {0xEE20, 0, "vmul"},
                                                      {0xEE20, 1, "vnmul"},
                                                      {0xEE30, 0, "vadd"},
                                                      {0xEE30, 1, "vsub"},
                                                      {0xEE80, 0, "vdiv"},
                                                      {0xEE90, 0, "vfnms"},
                                                      {0xEE90, 1, "vfnma"},
                                                      {0xEEA0, 0, "vfma"},
                                                      {0xEEA0, 1, "vfms"}}};
    static constexpr std::array<Op, 4> twoOperand{
        {{0xEEB0, 0, "vmov-reg"}, {0xEEB0, 1, "vabs"}, {0xEEB1, 0, "vneg"}, {0xEEB1, 1, "vsqrt"}}};
    const unsigned kind = g.rng.below(10);
    if (kind < 7) {
        const Op& op = g.rng.pick(threeOperand);
        // For example vadd with d=1, n=2, m=3: 0xEE30 | 0x40 | 1 = 0xEE71, then 0x0A00 | 0x21 =
        // 0x0A21, which is VADD.F32 s1, s2, s3.
        u.body.push_back(
            t32(op.first | dBit(d) | vn(n), vd(d) | kSingle | nBit(n) | (op.op << 6) | vm(m), kFpArith, op.form));
    } else if (kind < 9) {
        const Op& op = g.rng.pick(twoOperand);
        // Here bit 6 is fixed at one and `op` moves up to bit 7; the Sn field is part of the
        // opcode, so n goes unused.
        u.body.push_back(t32(op.first | dBit(d), vd(d) | kSingle | 0x40 | (op.op << 7) | vm(m), kFpArith, op.form));
    } else {
        const std::uint32_t imm8 = g.rng.below(256);
        // Bit 6 stays clear, which separates this from the register move under the same 0xEEB0.
        // Every imm8 is a valid constant: 0x70 splits into 7 and 0, giving 0xEEB7 0x0A00 for d=0,
        // which loads 1.0.
        u.body.push_back(t32(0xEEB0 | dBit(d) | (imm8 >> 4), vd(d) | kSingle | (imm8 & 0xF), kFpArith, "vmov-imm"));
    }
}

void fpCompare(Gen& g, Unit& u) {
    const unsigned d = g.sreg();
    // Bit 7 selects VCMPE, which raises Invalid Operation for quiet NaNs too, where VCMP does so
    // only for signaling ones.
    const unsigned e = g.rng.below(2);
    switch (g.rng.below(3)) {
    case 0:
        u.body.push_back(
            t32(0xEEB4 | dBit(d), vd(d) | kSingle | 0x40 | (e << 7) | vm(g.sreg()), kFpCompare, e ? "vcmpe" : "vcmp"));
        break;
    case 1:
        u.body.push_back(
            t32(0xEEB5 | dBit(d), vd(d) | kSingle | 0x40 | (e << 7), kFpCompare, e ? "vcmpe-zero" : "vcmp-zero"));
        break;
    // An Rt field of 15 means the APSR flags, not PC: this copies the FPSCR's N, Z, C and V,
    // whatever last set them, to where conditional instructions can see them.
    default: u.body.push_back(t32(0xEEF1, 0xFA10, kFpCompare, "vmrs-apsr")); break;
    }
}

void fpConvert(Gen& g, Unit& u) {
    const unsigned d = g.sreg(), m = g.sreg();
    switch (g.rng.below(4)) {
    case 0: {  // integer to float, signed or unsigned
        const unsigned isSigned = g.rng.below(2);
        u.body.push_back(t32(0xEEB8 | dBit(d), vd(d) | kSingle | 0x40 | (isSigned << 7) | vm(m), kFpConvert,
                             isSigned ? "vcvt-f32-s32" : "vcvt-f32-u32"));
        break;
    }
    case 1: {  // float to integer, rounding toward zero or by FPSCR (VCVTR)
        const unsigned isSigned = g.rng.below(2), towardZero = g.rng.below(2);
        // Indexed by isSigned * 2 + towardZero, so signed with FPSCR rounding is entry 2,
        // "vcvtr-s32-f32".
        static constexpr std::array<std::string_view, 4> forms{"vcvtr-u32-f32", "vcvt-u32-f32", "vcvtr-s32-f32",
                                                               "vcvt-s32-f32"};
        u.body.push_back(t32(0xEEBC | dBit(d) | isSigned, vd(d) | kSingle | 0x40 | (towardZero << 7) | vm(m),
                             kFpConvert, forms[isSigned * 2 + towardZero]));
        break;
    }
    case 2: {  // fixed point of 16 or 32 bits, either way, in place
        const unsigned toFixed = g.rng.below(2), isUnsigned = g.rng.below(2), wide = g.rng.below(2);
        // A 16-bit value allows imm 0 to 16, since 17 would mean -1 fraction bits; a 32-bit one
        // takes the whole five-bit field, leaving 32 down to 1 fraction bits.
        const unsigned imm = g.rng.below(wide ? 32 : 17);  // 16 - imm or 32 - imm fraction bits, none negative
        static constexpr std::array<std::string_view, 2> forms{"vcvt-fixed-to-f32", "vcvt-f32-to-fixed"};
        // Source and destination are both Sd, so m is unused. The immediate's lowest bit goes to
        // bit 5 and the rest to bits 3:0: imm 5 becomes 0x20 | 2, meaning 27 fraction bits when
        // wide and 11 otherwise.
        u.body.push_back(t32(0xEEBA | dBit(d) | (toFixed << 2) | isUnsigned,
                             vd(d) | kSingle | (wide << 7) | 0x40 | ((imm & 1) << 5) | (imm >> 1), kFpConvert,
                             forms[toFixed]));
        break;
    }
    default: {  // half precision, bottom or top half
        const unsigned toHalf = g.rng.below(2), top = g.rng.below(2);
        static constexpr std::array<std::string_view, 4> forms{"vcvtb-f32-f16", "vcvtt-f32-f16", "vcvtb-f16-f32",
                                                               "vcvtt-f16-f32"};
        // Bit 7 picks the half of the register that holds the half-precision value; a conversion
        // to half precision leaves the other half of Sd as it was.
        u.body.push_back(t32(0xEEB2 | dBit(d) | toHalf, vd(d) | kSingle | 0x40 | (top << 7) | vm(m), kFpConvert,
                             forms[toHalf * 2 + top]));
        break;
    }
    }
}

void fpMove(Gen& g, Unit& u) {
    const unsigned rt = g.reg();
    const unsigned toCore = g.rng.below(2);
    switch (g.rng.below(3)) {
    case 0: {  // one core register and a single register
        const unsigned n = g.sreg();
        u.body.push_back(t32(0xEE00 | (toCore << 4) | vn(n), (rt << 12) | kSingle | 0x10 | nBit(n), kFpMove,
                             toCore ? "vmov-r-s" : "vmov-s-r"));
        break;
    }
    case 1: {  // two core registers and two consecutive single registers
        // Loading two core registers requires them to differ, as the result is otherwise
        // UNPREDICTABLE; in the other direction the same register may be read twice.
        const unsigned rt2 = toCore ? g.regExcept({rt}) : g.reg();
        // Stops at s30 because the instruction also uses s(m+1), and s31 has no successor.
        const unsigned m = g.rng.below(31);
        u.body.push_back(t32(0xEC40 | (toCore << 4) | rt2, (rt << 12) | kSingle | 0x10 | vm(m), kFpMove,
                             toCore ? "vmov-rr-ss" : "vmov-ss-rr"));
        break;
    }
    default: {  // two core registers and a double register
        const unsigned rt2 = toCore ? g.regExcept({rt}) : g.reg();
        u.body.push_back(t32(0xEC40 | (toCore << 4) | rt2, (rt << 12) | kDouble | 0x10 | g.dreg(), kFpMove,
                             toCore ? "vmov-rr-d" : "vmov-d-rr"));
        break;
    }
    }
}

// Builds either a single transfer or a multiple one. Except for literals, it first picks the
// scratch bytes to be accessed, then has the unit's setup load rn with the base that makes the
// addressing mode land there.
void fpLoadStore(Gen& g, Unit& u) {
    const bool load = g.rng.coin();
    const bool isDouble = g.rng.percent(30);
    const unsigned rn = g.reg();
    if (g.rng.coin()) {  // VLDR and VSTR: [Rn, #+-imm8 * 4], or a literal
        const unsigned reg = isDouble ? g.dreg() : g.sreg();
        const std::uint32_t regFields = isDouble ? (reg << 12) : vd(reg);
        // Only d0-d15 exist here, so a double's number fits the four-bit field and its extra bit
        // is zero.
        const std::uint32_t regBit = isDouble ? 0 : dBit(reg);
        const std::uint32_t imm = g.rng.below(256);
        const unsigned up = g.rng.below(2);
        const std::string_view form = load ? (isDouble ? "vldr-d" : "vldr-s") : (isDouble ? "vstr-d" : "vstr-s");
        // Literals are loads only, since VSTR with PC as base is UNPREDICTABLE in Thumb. The
        // offset is at most 15 words, so the access stays within 60 bytes of the aligned PC; no
        // base needs loading.
        if (load && g.rng.percent(15)) {
            u.body.push_back(t32(0xED1F | (up << 7) | regBit,
                                 regFields | (isDouble ? kDouble : kSingle) | g.rng.below(16), kFpLoadStore, form));
            return;
        }
        // Word alignment is enough even for a double. The remaining 5% may land on any byte, and a
        // misaligned FP access faults whatever CCR.UNALIGN_TRP says.
        const std::uint32_t addr = g.scratch(isDouble ? 8 : 4, g.rng.percent(95) ? 4 : 1);
        // The base is moved against the offset so that the access hits addr itself: with imm 3 and
        // `up` set, rn holds addr - 12 and the instruction adds 12 back.
        g.load(u, rn, up ? addr - imm * 4 : addr + imm * 4);
        u.body.push_back(t32(0xED00 | (up << 7) | regBit | (load << 4) | rn,
                             regFields | (isDouble ? kDouble : kSingle) | imm, kFpLoadStore, form));
        return;
    }
    // VLDM and VSTM: increment after (with or without writeback) or decrement before (with it).
    const unsigned first = isDouble ? g.dreg() : g.sreg();
    const unsigned limit = isDouble ? 16 : 32;
    // Capped at eight registers and at the end of the bank: starting from s30 leaves at most two,
    // from d13 at most three.
    const unsigned regs = g.rng.range(1, std::min(8u, limit - first));
    const unsigned bytes = regs * (isDouble ? 8 : 4);
    const bool decrement = g.rng.coin();
    // Decrement-before must write back, because the same bits without W encode VLDR or VSTR.
    const unsigned w = decrement ? 1 : g.rng.below(2);
    const std::uint32_t low = g.scratch(bytes, g.rng.percent(95) ? 4 : 1);
    // Both directions cover the bytes from low to low + bytes: incrementing starts at the bottom,
    // decrementing starts just past the top.
    g.load(u, rn, decrement ? low + bytes : low);
    // The count field is in words, so doubles count twice: three doubles give 6, and an odd count
    // with coprocessor 11 would be a different instruction.
    const std::uint32_t regFields = isDouble ? (first << 12) | kDouble | (regs * 2) : vd(first) | kSingle | regs;
    const std::uint32_t regBit = isDouble ? 0 : dBit(first);
    static constexpr std::array<std::string_view, 4> forms{"vstmia", "vldmia", "vstmdb", "vldmdb"};
    // Bit 8 set means decrement before, bit 7 set means increment after; exactly one of them is
    // set.
    u.body.push_back(t32(0xEC00 | (decrement << 8) | ((!decrement) << 7) | regBit | (w << 5) | (load << 4) | rn,
                         regFields, kFpLoadStore, forms[decrement * 2 + load]));
}

void fpStatus(Gen& g, Unit& u) {
    const unsigned rt = g.reg();
    if (g.rng.coin()) {
        u.body.push_back(t32(0xEEF1, (rt << 12) | 0x0A10, kFpStatus, "vmrs"));
        return;
    }
    // The value is loaded in the unit's setup, which leaves VMSR as the only body instruction and
    // so still eligible for an IT block. The mask keeps reserved FPSCR bits zero.
    g.load(u, rt, g.rng.word() & kFpscrWritable);
    u.body.push_back(t32(0xEEE1, (rt << 12) | 0x0A10, kFpStatus, "vmsr"));
}

}  // namespace difftest
