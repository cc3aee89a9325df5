// Encodings that ARMv7-M with FPv4-SP leaves undefined and a Cortex-M4 answers with UsageFault:
// the ARMv8-M additions (TT, load-acquire and store-release, VLSTM), FPv5's instructions,
// double-precision arithmetic, the permanently undefined UDF, coprocessors other than the FPU's,
// and A-profile encodings (RFE, SRS). Left out because the reference runs them as something else:
// SG (an LDRD with writeback to PC, UNPREDICTABLE on ARMv7-M), SETEND, SUBS PC, LR and LDREXD.
#include <array>
#include <string_view>

#include "tests/difftest/gen_context.h"

namespace difftest {
namespace {

// These names become the group half of the "group/form" strings that Stream::forms() lists.
// Instruction keeps only string_views, so groups and forms must come from storage that outlives
// the stream, as string literals do.
constexpr std::string_view kArmv8m = "undefined-armv8m";
constexpr std::string_view kFpv5 = "undefined-fpv5";
constexpr std::string_view kDoubleFp = "undefined-fp-double";
constexpr std::string_view kUdf = "undefined-udf";
constexpr std::string_view kCoprocessor = "undefined-coprocessor";
constexpr std::string_view kAProfile = "undefined-a-profile";

// rd is asked for with rn and rt ruled out because a store-exclusive whose status register is also
// its base or data register is UNPREDICTABLE, which is a different matter from undefined. The
// other cases share the same draw.
Instruction armv8m(Gen& g) {
    const unsigned rn = g.reg(), rt = g.reg(), rd = g.regExcept({rn, rt});
    switch (g.rng.below(6)) {
    case 0: {
        // The order of the names follows the two bits put at position 6: bit 6 is T and bit 7 is
        // A. With at = 1, rn = 4 and rd = 3 the result is e844 f340, a TTT.
        static constexpr std::array<std::string_view, 4> forms{"tt", "ttt", "tta", "ttat"};
        const unsigned at = g.rng.below(4);
        return t32(0xE840 | rn, 0xF000 | (rd << 8) | (at << 6), kArmv8m, forms[at]);
    }
    case 1: {
        // The three values differ only in bits 4 and 5, the access size: byte, halfword, word. The
        // lists in the next three cases are built the same way.
        static constexpr std::array<std::uint32_t, 3> ops{0x0F8F, 0x0F9F, 0x0FAF};
        return t32(0xE8D0 | rn, (rt << 12) | ops[g.rng.below(3)], kArmv8m, "lda");
    }
    case 2: {
        static constexpr std::array<std::uint32_t, 3> ops{0x0F8F, 0x0F9F, 0x0FAF};
        return t32(0xE8C0 | rn, (rt << 12) | ops[g.rng.below(3)], kArmv8m, "stl");
    }
    case 3: {
        static constexpr std::array<std::uint32_t, 3> ops{0x0FCF, 0x0FDF, 0x0FEF};
        return t32(0xE8D0 | rn, (rt << 12) | ops[g.rng.below(3)], kArmv8m, "ldaex");
    }
    case 4: {
        static constexpr std::array<std::uint32_t, 3> ops{0x0FC0, 0x0FD0, 0x0FE0};
        return t32(0xE8C0 | rn, (rt << 12) | ops[g.rng.below(3)] | rd, kArmv8m, "stlex");
    }
    // VLSTM and VLLDM differ in bit 4 of the first halfword, the load bit. The | binds tighter
    // than ?:, so rn is merged into whichever opcode is chosen.
    default: return t32(g.rng.coin() ? 0xEC20 | rn : 0xEC30 | rn, 0x0A00, kArmv8m, "vlstm-vlldm");
    }
}

Instruction fpv5(Gen& g) {
    const unsigned d = g.sreg(), n = g.sreg(), m = g.sreg();
    // A single-precision register number is split into its low bit and its upper four bits. For s5
    // as destination that gives dBit 0x40 and vd 0x2000; for s5 as second operand vm is 2 | 0x20 =
    // 0x22.
    const std::uint32_t dBit = (d & 1) << 6, vd = (d >> 1) << 12, vm = (m >> 1) | ((m & 1) << 5);
    switch (g.rng.below(5)) {
    case 0:
        // The two random bits at position 4 are VSEL's condition. The first operand is split like
        // the others, its low bit going to bit 7 of the second halfword.
        return t32(0xFE00 | dBit | (g.rng.below(4) << 4) | (n >> 1), vd | 0x0A00 | ((n & 1) << 7) | vm, kFpv5, "vsel");
    case 1:
        return t32(0xFE80 | dBit | (n >> 1), vd | 0x0A00 | ((n & 1) << 7) | (g.rng.below(2) << 6) | vm, kFpv5,
                   "vmaxnm-vminnm");
    case 2: return t32(0xFEB8 | dBit | g.rng.below(4), vd | 0x0A40 | vm, kFpv5, "vrinta-n-p-m");
    case 3: return t32(0xFEBC | dBit | g.rng.below(4), vd | 0x0A40 | (g.rng.below(2) << 7) | vm, kFpv5, "vcvta-n-p-m");
    default: {
        // Each pair is one instruction in the order of the form's name: R, Z, X. Z differs from R
        // in bit 7 of the second halfword, X in bit 0 of the first.
        static constexpr std::array<std::array<std::uint32_t, 2>, 3> ops{
            {{0xEEB6, 0x0A40}, {0xEEB6, 0x0AC0}, {0xEEB7, 0x0A40}}};
        const auto& op = ops[g.rng.below(3)];
        return t32(op[0] | dBit, vd | op[1] | vm, kFpv5, "vrintr-z-x");
    }
    }
}

Instruction doublePrecision(Gen& g) {
    // The single-precision data-processing opcodes with sz = 1, and VCVT between F32 and F64.
    static constexpr std::array<std::array<std::uint32_t, 2>, 8> ops{{{0xEE30, 0x0B00},
                                                                      {0xEE30, 0x0B40},
                                                                      {0xEE20, 0x0B00},
                                                                      {0xEE80, 0x0B00},
                                                                      {0xEE00, 0x0B00},
                                                                      {0xEEA0, 0x0B00},
                                                                      {0xEEB1, 0x0BC0},
                                                                      {0xEEB4, 0x0B40}}};
    const auto& op = ops[g.rng.below(ops.size())];
    const unsigned d = g.dreg(), n = g.dreg(), m = g.dreg();
    // One draw in five becomes the conversion, and the opcode picked above is then dropped. The
    // register numbers go into their four-bit fields whole, so dreg() has to stay within 0 to 15.
    if (g.rng.percent(20)) return t32(0xEEB7, (d << 12) | 0x0AC0 | m, kDoubleFp, "vcvt-f64-f32");
    // The square root (0xEEB1) and the compare (0xEEB4) have no first operand: the low four bits
    // of their first halfword belong to the opcode. Merging n = 3 into 0xEEB4 would give 0xEEB7,
    // another instruction.
    return t32(op[0] | (op[0] == 0xEEB1 || op[0] == 0xEEB4 ? 0 : n), (d << 12) | op[1] | m, kDoubleFp, "f64-arith");
}

Instruction coprocessor(Gen& g) {
    // MCR, MRC and CDP to coprocessors 0-7.
    const unsigned cp = g.rng.below(8), crn = g.rng.below(16), crm = g.rng.below(16), opc2 = g.rng.below(8);
    switch (g.rng.below(3)) {
    case 0:
        return t32(0xEE00 | (g.rng.below(8) << 5) | crn, (g.reg() << 12) | (cp << 8) | (opc2 << 5) | 0x10 | crm,
                   kCoprocessor, "mcr");
    case 1:
        return t32(0xEE10 | (g.rng.below(8) << 5) | crn, (g.reg() << 12) | (cp << 8) | (opc2 << 5) | 0x10 | crm,
                   kCoprocessor, "mrc");
    default:
        // CDP has bit 4 of the second halfword clear, where MCR and MRC set it with 0x10. Its
        // first opcode field is four bits wide from bit 4, theirs three bits from bit 5.
        return t32(0xEE00 | (g.rng.below(16) << 4) | crn, (g.rng.below(16) << 12) | (cp << 8) | (opc2 << 5) | crm,
                   kCoprocessor, "cdp");
    }
}

Instruction aProfile(Gen& g) {
    const unsigned rn = g.reg();
    if (g.rng.coin()) return t32(g.rng.coin() ? 0xE810 | rn : 0xE990 | rn, 0xC000, kAProfile, "rfe");
    return t32(g.rng.coin() ? 0xE80D : 0xE98D, 0xC000 | g.rng.below(32), kAProfile, "srs");
}

}  // namespace

// The ARMv8-M additions get two of the six draws; FPv5, double precision and UDF get one each. The
// last is shared, so coprocessor and A-profile encodings each come up about once in twelve.
Instruction undefinedEncoding(Gen& g) {
    switch (g.rng.below(6)) {
    case 0:
    case 1: return armv8m(g);
    case 2: return fpv5(g);
    case 3: return doublePrecision(g);
    case 4: {
        if (g.rng.coin()) return t16(0xDE00 | g.rng.below(256), kUdf, "udf16");
        return t32(0xF7F0 | g.rng.below(16), 0xA000 | g.rng.below(4096), kUdf, "udf-w");
    }
    default: return g.rng.coin() ? coprocessor(g) : aProfile(g);
    }
}

}  // namespace difftest
