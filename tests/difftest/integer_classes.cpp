// Integer data processing: the 16-bit forms, modified and plain immediates, shifted registers,
// register-controlled shifts, multiplies, the DSP extension, divides, bit fields, extends and
// reversals. Registers are r0-r12 only, and every encoding avoids what the architecture calls
// UNPREDICTABLE, so that any difference from the reference is a fault of the core.
#include <array>
#include <string_view>

#include "tests/difftest/gen_context.h"

namespace difftest {
namespace {

// These group names label the instructions built below, next to a form name. The statistics in
// main.cpp count by the pair, so a renamed group shows up there under its new name.
constexpr std::string_view kDp16 = "dp16";
constexpr std::string_view kDpImm = "dp-imm";
constexpr std::string_view kDpPlain = "dp-plain-imm";
constexpr std::string_view kDpShifted = "dp-shifted-reg";
constexpr std::string_view kShift = "shift-reg";
constexpr std::string_view kMul = "multiply";
constexpr std::string_view kLongMul = "long-multiply";
constexpr std::string_view kDspMul = "dsp-multiply";
constexpr std::string_view kSimd = "dsp-simd";
constexpr std::string_view kSat = "saturate";
constexpr std::string_view kPack = "packing";
constexpr std::string_view kDiv = "divide";
constexpr std::string_view kBitField = "bit-field";
constexpr std::string_view kExtend = "extend";
constexpr std::string_view kReverse = "reverse";

// The offset field holds -1 halfword and the PC reads as the instruction's address plus 4, so the
// target is address + 4 - 2, the halfword right after this one.
constexpr std::uint32_t kBranchToNext = 0xE7FF;  // B to the next instruction

// One row of an opcode table: the fixed bits, to which the register and immediate fields are ORed,
// and the name to report. For 16-bit instructions bits is the halfword itself; reverse() packs
// both halfwords of a 32-bit one into it, the first in the upper half.
struct Op {
    std::uint32_t bits;
    std::string_view form;
};

// A shift for a shifted-register operand: type and the imm3:imm2 amount. Any amount is valid.
struct Shift {
    // Types 0 to 3 are LSL, LSR, ASR and ROR. An amount of 0 reads as 32 for LSR and ASR and as
    // RRX for ROR, which is why no pair has to be excluded.
    unsigned type, amount;
};
// Braces evaluate their elements from left to right, so the type is drawn before the amount.
// Swapping the draws would change what a given seed produces.
Shift shift(Gen& g) { return {g.rng.below(4), g.rng.below(32)}; }
// Splits the amount over the second halfword: the upper three bits go to bits 14-12, the lower two
// to bits 7-6, and the type to bits 5-4. ASR #13 has type 2 and amount 0b01101, giving 0x3000 |
// 0x0040 | 0x0020 = 0x3060.
std::uint32_t shiftField(Shift s) { return ((s.amount >> 2) << 12) | ((s.amount & 3) << 6) | (s.type << 4); }

}  // namespace

// Draws one of nine numbers for the encoding family and appends a single instruction from it. The
// register ALU family owns two of the numbers, so it comes up twice as often as each other family.
void dataProcessing16(Gen& g, Unit& u) {
    switch (g.rng.below(9)) {
    case 0: {  // LSL/LSR/ASR by immediate; LSL #0 is MOVS, which an IT block must not hold
        const unsigned op = g.rng.below(3);
        unsigned imm = g.rng.below(32);
        // Only LSL needs the change: in LSR and ASR a zero field stands for a shift by 32, which
        // is an ordinary shift inside an IT block as well.
        if (op == 0 && imm == 0 && g.inIt) imm = 1;
        static constexpr std::array<std::string_view, 3> forms{"lsl-imm", "lsr-imm", "asr-imm"};
        u.body.push_back(t16((op << 11) | (imm << 6) | (g.low() << 3) | g.low(), kDp16, forms[op]));
        break;
    }
    case 1: {  // ADD/SUB register and 3-bit immediate
        static constexpr std::array<Op, 4> ops{
            {{0x1800, "add-reg"}, {0x1A00, "sub-reg"}, {0x1C00, "add-imm3"}, {0x1E00, "sub-imm3"}}};
        const Op& op = g.rng.pick(ops);
        // The three bits at bit 6 are Rm in the register forms and the immediate in the other two,
        // so the same draw of a low register number serves both.
        u.body.push_back(t16(op.bits | (g.low() << 6) | (g.low() << 3) | g.low(), kDp16, op.form));
        break;
    }
    case 2: {  // MOV/CMP/ADD/SUB 8-bit immediate
        static constexpr std::array<Op, 4> ops{
            {{0x2000, "mov-imm8"}, {0x2800, "cmp-imm8"}, {0x3000, "add-imm8"}, {0x3800, "sub-imm8"}}};
        const Op& op = g.rng.pick(ops);
        u.body.push_back(t16(op.bits | (g.low() << 8) | g.rng.below(256), kDp16, op.form));
        break;
    }
    case 3:
    case 4: {  // the register ALU operations
        // The position in this list is the 4-bit opcode itself, so the order must follow the
        // encoding. Entry 13, for example, gives 0x4000 | 13 << 6 = 0x4340, which is MUL.
        static constexpr std::array<std::string_view, 16> forms{
            "and", "eor",   "lsl-reg", "lsr-reg", "asr-reg", "adc", "sbc", "ror-reg",
            "tst", "rsb-0", "cmp-reg", "cmn",     "orr",     "mul", "bic", "mvn"};
        const unsigned op = g.rng.below(16);
        u.body.push_back(t16(0x4000 | (op << 6) | (g.low() << 3) | g.low(), kDp16, forms[op]));
        break;
    }
    case 5: {  // ADD, CMP and MOV with high registers (CMP needs one above r7)
        const unsigned kind = g.rng.below(3);
        unsigned rd = g.reg();
        unsigned rm = g.reg();
        // This encoding of CMP is UNPREDICTABLE with two low registers. The replacement is r8 to
        // r12, so it stays clear of SP, LR and PC.
        if (kind == 1 && rd < 8 && rm < 8) rm = 8 + g.rng.below(5);
        static constexpr std::array<Op, 3> ops{{{0x4400, "add-high"}, {0x4500, "cmp-high"}, {0x4600, "mov-high"}}};
        // Rd is split: its top bit goes to bit 7 and the other three to bits 2-0, while Rm keeps
        // its four bits together. MOV r10, r3 becomes 0x4600 | 0x80 | 0x18 | 2 = 0x469A.
        u.body.push_back(t16(ops[kind].bits | ((rd >> 3) << 7) | (rm << 3) | (rd & 7), kDp16, ops[kind].form));
        break;
    }
    case 6: {  // ADR, ADD Rd, SP, #imm; MOV Rd, SP
        const unsigned kind = g.rng.below(3);
        // The immediates here count words: ADR reaches at most 60 bytes past the word-aligned PC,
        // and the ADD below at most 1020 bytes above SP.
        if (kind == 0) u.body.push_back(t16(0xA000 | (g.low() << 8) | g.rng.below(16), kDp16, "adr"));
        if (kind == 1) u.body.push_back(t16(0xA800 | (g.low() << 8) | g.rng.below(256), kDp16, "add-sp-imm"));
        // SP is only read here, as Rm of the high-register MOV; the destination is an ordinary
        // register, so the stack pointer keeps its value.
        if (kind == 2) {
            const unsigned rd = g.reg();
            u.body.push_back(t16(0x4600 | ((rd >> 3) << 7) | (kSp << 3) | (rd & 7), kDp16, "mov-from-sp"));
        }
        break;
    }
    case 7: {  // the 16-bit extends
        static constexpr std::array<Op, 4> ops{
            {{0xB200, "sxth16"}, {0xB240, "sxtb16-narrow"}, {0xB280, "uxth16"}, {0xB2C0, "uxtb16-narrow"}}};
        const Op& op = g.rng.pick(ops);
        u.body.push_back(t16(op.bits | (g.low() << 3) | g.low(), kDp16, op.form));
        break;
    }
    default: {  // the 16-bit reversals
        // 0xBA80 lies between the second and third opcodes but is no reversal, so the opcodes are
        // listed rather than computed from an index.
        static constexpr std::array<Op, 3> ops{{{0xBA00, "rev16bit"}, {0xBA40, "rev16-narrow"}, {0xBAC0, "revsh16"}}};
        const Op& op = g.rng.pick(ops);
        u.body.push_back(t16(op.bits | (g.low() << 3) | g.low(), kDp16, op.form));
        break;
    }
    }
}

// Fills one encoding template from a table row. Three kinds share it because the architecture
// reuses an opcode with PC in a register field: opcode 2 is ORR, but MOV when Rn is PC, and opcode
// 13 is SUB, but CMP when Rd is PC and S is set.
void dataProcessingImmediate(Gen& g, Unit& u) {
    // AND BIC ORR ORN EOR ADD ADC SBC SUB RSB with a modified immediate, MOV and MVN (Rn = PC),
    // and the compares TST TEQ CMN CMP (Rd = PC, S set).
    struct DpOp {
        // The 4-bit opcode, placed at bits 8-5 of the first halfword. It repeats across kinds, so
        // a row is identified by opcode and kind together.
        unsigned op;
        std::string_view form;
        enum { Plain, Move, Compare } kind;
    };
    static constexpr std::array<DpOp, 16> ops{{{0, "and", DpOp::Plain},
                                               {1, "bic", DpOp::Plain},
                                               {2, "orr", DpOp::Plain},
                                               {3, "orn", DpOp::Plain},
                                               {4, "eor", DpOp::Plain},
                                               {8, "add", DpOp::Plain},
                                               {10, "adc", DpOp::Plain},
                                               {11, "sbc", DpOp::Plain},
                                               {13, "sub", DpOp::Plain},
                                               {14, "rsb", DpOp::Plain},
                                               {2, "mov", DpOp::Move},
                                               {3, "mvn", DpOp::Move},
                                               {0, "tst", DpOp::Compare},
                                               {4, "teq", DpOp::Compare},
                                               {8, "cmn", DpOp::Compare},
                                               {13, "cmp", DpOp::Compare}}};
    const DpOp& op = g.rng.pick(ops);
    const std::uint32_t imm = g.modifiedImmediate();
    // A compare must set S: with Rd = PC and S clear the encoding would be UNPREDICTABLE. For the
    // other kinds both flag-setting and plain variants are drawn.
    const unsigned s = op.kind == DpOp::Compare ? 1 : g.rng.below(2);
    const unsigned rn = op.kind == DpOp::Move ? kPc : g.reg();
    const unsigned rd = op.kind == DpOp::Compare ? kPc : g.reg();
    // The 12-bit immediate is scattered: bit 11 goes to bit 10 of the first halfword, bits 10-8 to
    // bits 14-12 of the second, and the rest to its low byte. An immediate of 0xC55 adds 0x0400 to
    // the first halfword and 0x4055 to the second.
    u.body.push_back(t32(0xF000 | ((imm >> 11) << 10) | (op.op << 5) | (s << 4) | rn,
                         (((imm >> 8) & 7) << 12) | (rd << 8) | (imm & 0xFF), kDpImm, op.form));
}

// The immediates and Rd are drawn before the form is chosen, whichever of them the form uses.
// These forms have no S bit, so the flags stay as they were.
void dataProcessingPlainImmediate(Gen& g, Unit& u) {
    const std::uint32_t imm12 = g.rng.below(4096);
    const std::uint32_t imm16 = g.rng.word() & 0xFFFF;
    const unsigned rd = g.reg();
    // Shared by the five cases: it scatters a 12-bit immediate as the modified-immediate forms do,
    // but the value is used as it stands. What goes into the Rn field is up to the caller: a
    // register, PC, or four more immediate bits.
    const auto plain = [&](std::uint32_t first, std::uint32_t imm, unsigned rn, std::string_view form) {
        u.body.push_back(t32(first | ((imm >> 11 & 1) << 10) | rn, ((imm >> 8 & 7) << 12) | (rd << 8) | (imm & 0xFF),
                             kDpPlain, form));
    };
    switch (g.rng.below(5)) {
    case 0: plain(0xF200, imm12, g.reg(), "addw"); break;
    case 1: plain(0xF2A0, imm12, g.reg(), "subw"); break;
    // The top four bits of the 16-bit immediate take the place of Rn. For 0xABCD, 0xA goes there
    // and 0xBCD is scattered, so the first halfword becomes 0xF64A and the second holds 0x30CD
    // plus Rd. MOVT below splits its value alike, but keeps the lower half of Rd.
    case 2: plain(0xF240, imm16 & 0xFFF, imm16 >> 12, "movw"); break;
    case 3: plain(0xF2C0, imm16 & 0xFFF, imm16 >> 12, "movt"); break;
    // With PC as the base, ADDW and SUBW become ADR, which forms an address up to 4095 bytes after
    // or before the word-aligned PC.
    default: plain(g.rng.coin() ? 0xF200 : 0xF2A0, imm12, kPc, "adr-w"); break;
    }
}

// The register counterpart of dataProcessingImmediate: the same opcodes, kinds and use of PC, with
// a shifted Rm in place of the immediate. The MOV row also yields the immediate shifts and RRX,
// since those are MOV with a shifted operand.
void dataProcessingShiftedRegister(Gen& g, Unit& u) {
    struct DpOp {
        unsigned op;
        std::string_view form;
        enum { Plain, Move, Compare } kind;
    };
    static constexpr std::array<DpOp, 16> ops{{{0, "and", DpOp::Plain},
                                               {1, "bic", DpOp::Plain},
                                               {2, "orr", DpOp::Plain},
                                               {3, "orn", DpOp::Plain},
                                               {4, "eor", DpOp::Plain},
                                               {8, "add", DpOp::Plain},
                                               {10, "adc", DpOp::Plain},
                                               {11, "sbc", DpOp::Plain},
                                               {13, "sub", DpOp::Plain},
                                               {14, "rsb", DpOp::Plain},
                                               {2, "mov-shift", DpOp::Move},
                                               {3, "mvn", DpOp::Move},
                                               {0, "tst", DpOp::Compare},
                                               {4, "teq", DpOp::Compare},
                                               {8, "cmn", DpOp::Compare},
                                               {13, "cmp", DpOp::Compare}}};
    const DpOp& op = g.rng.pick(ops);
    // As with the immediates, a compare has to set S, because its Rd field holds PC.
    const unsigned s = op.kind == DpOp::Compare ? 1 : g.rng.below(2);
    const unsigned rn = op.kind == DpOp::Move ? kPc : g.reg();
    const unsigned rd = op.kind == DpOp::Compare ? kPc : g.reg();
    u.body.push_back(
        t32(0xEA00 | (op.op << 5) | (s << 4) | rn, (rd << 8) | shiftField(shift(g)) | g.reg(), kDpShifted, op.form));
}

// The amount is the low byte of Rm when the instruction runs, so shifts by 32 and more occur
// whenever the register holds such a value. Bit 4 of the first halfword is S and is drawn freely.
void registerShift(Gen& g, Unit& u) {
    static constexpr std::array<std::string_view, 4> forms{"lsl", "lsr", "asr", "ror"};
    const unsigned type = g.rng.below(4);
    u.body.push_back(t32(0xFA00 | (type << 5) | (g.rng.below(2) << 4) | g.reg(), 0xF000 | (g.reg() << 8) | g.reg(),
                         kShift, forms[type]));
}

// MUL is MLA with PC in the Ra field, which is the 0xF000 of the first case. The other two draw Ra
// from the ordinary registers, so they can't turn into it by chance.
void multiply(Gen& g, Unit& u) {
    const unsigned rn = g.reg(), rd = g.reg(), rm = g.reg();
    switch (g.rng.below(3)) {
    case 0: u.body.push_back(t32(0xFB00 | rn, 0xF000 | (rd << 8) | rm, kMul, "mul")); break;
    case 1: u.body.push_back(t32(0xFB00 | rn, (g.reg() << 12) | (rd << 8) | rm, kMul, "mla")); break;
    default: u.body.push_back(t32(0xFB00 | rn, (g.reg() << 12) | (rd << 8) | 0x10 | rm, kMul, "mls")); break;
    }
}

void longMultiply(Gen& g, Unit& u) {
    // op1 and op2 of the long multiplies; RdLo and RdHi must differ.
    static constexpr std::array<std::array<unsigned, 2>, 12> ops{
        {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {6, 6}, {4, 8}, {4, 9}, {4, 10}, {4, 11}, {4, 12}, {4, 13}, {5, 12}}};
    static constexpr std::array<std::string_view, 12> forms{"smull",   "umull",   "smlal",   "umlal",
                                                            "umaal",   "smlalbb", "smlalbt", "smlaltb",
                                                            "smlaltt", "smlald",  "smlaldx", "smlsld"};
    // One number more than the table has rows: 0 to 11 select a row and 12 stands for SMLSLDX,
    // which is built by hand below.
    const unsigned k = g.rng.below(ops.size() + 1);
    // The low half is drawn first so that the high half can exclude it. The accumulating forms
    // also read this pair, so their results depend on what earlier instructions left there.
    const unsigned lo = g.reg(), hi = g.regExcept({lo});
    if (k == ops.size()) {  // SMLSLDX
        u.body.push_back(t32(0xFBD0 | g.reg(), (lo << 12) | (hi << 8) | (13 << 4) | g.reg(), kLongMul, "smlsldx"));
        return;
    }
    // A row supplies the two opcode fields: for UMAAL, {6, 6} gives 0xFBE0 in the first halfword
    // and 0x0060 in the second.
    u.body.push_back(t32(0xFB80 | (ops[k][0] << 4) | g.reg(), (lo << 12) | (hi << 8) | (ops[k][1] << 4) | g.reg(),
                         kLongMul, forms[k]));
}

void dspMultiply(Gen& g, Unit& u) {
    // op1, the op2 bits and whether Ra = PC gives the accumulate-free form.
    struct DspOp {
        // op1 goes to bits 6-4 of the first halfword and op2 to bits 5-4 of the second. No row has
        // op1 = 0, since MUL, MLA and MLS from multiply() occupy it.
        unsigned op1, op2;
        // Decides what the Ra field holds. SMMLS and SMMLSR have no row with false because the
        // architecture defines no form of them without an accumulator.
        bool accumulates;
        std::string_view form;
    };
    static constexpr std::array<DspOp, 28> ops{{
        {1, 0, true, "smlabb"},  {1, 1, true, "smlabt"},  {1, 2, true, "smlatb"},  {1, 3, true, "smlatt"},
        {1, 0, false, "smulbb"}, {1, 1, false, "smulbt"}, {1, 2, false, "smultb"}, {1, 3, false, "smultt"},
        {2, 0, true, "smlad"},   {2, 1, true, "smladx"},  {2, 0, false, "smuad"},  {2, 1, false, "smuadx"},
        {3, 0, true, "smlawb"},  {3, 1, true, "smlawt"},  {3, 0, false, "smulwb"}, {3, 1, false, "smulwt"},
        {4, 0, true, "smlsd"},   {4, 1, true, "smlsdx"},  {4, 0, false, "smusd"},  {4, 1, false, "smusdx"},
        {5, 0, true, "smmla"},   {5, 1, true, "smmlar"},  {5, 0, false, "smmul"},  {5, 1, false, "smmulr"},
        {6, 0, true, "smmls"},   {6, 1, true, "smmlsr"},  {7, 0, true, "usada8"},  {7, 0, false, "usad8"},
    }};
    const DspOp& op = g.rng.pick(ops);
    // PC in the Ra field selects the form that adds nothing: SMUSDX, for example, is SMLSDX with
    // 0xF000 in the second halfword.
    const unsigned ra = op.accumulates ? g.reg() : kPc;
    u.body.push_back(
        t32(0xFB00 | (op.op1 << 4) | g.reg(), (ra << 12) | (g.reg() << 8) | (op.op2 << 4) | g.reg(), kDspMul, op.form));
}

// Crosses six operations with six kinds for 36 forms. The plain signed and unsigned kinds also set
// the APSR.GE bits, which the SEL made by packing() reads later in a stream.
void parallelAddSubtract(Gen& g, Unit& u) {
    // op1 picks the operation, the prefix its kind: signed, saturating, halving, and unsigned alike.
    static constexpr std::array<unsigned, 6> op1s{0, 1, 2, 4, 5, 6};
    static constexpr std::array<std::string_view, 6> ops{"add8", "add16", "asx", "sub8", "sub16", "sax"};
    static constexpr std::array<std::string_view, 6> prefixes{"s", "q", "sh", "u", "uq", "uh"};
    // Rows follow prefixes and columns follow ops, so forms[kind][op] names the bits encoded
    // below. Reordering one list means reordering the others with it.
    static constexpr std::array<std::array<std::string_view, 6>, 6> forms{{
        {"sadd8", "sadd16", "sasx", "ssub8", "ssub16", "ssax"},
        {"qadd8", "qadd16", "qasx", "qsub8", "qsub16", "qsax"},
        {"shadd8", "shadd16", "shasx", "shsub8", "shsub16", "shsax"},
        {"uadd8", "uadd16", "uasx", "usub8", "usub16", "usax"},
        {"uqadd8", "uqadd16", "uqasx", "uqsub8", "uqsub16", "uqsax"},
        {"uhadd8", "uhadd16", "uhasx", "uhsub8", "uhsub16", "uhsax"},
    }};
    static_assert(prefixes.size() == forms.size() && ops.size() == op1s.size());
    const unsigned op = g.rng.below(6), kind = g.rng.below(6);
    // Kinds 0 to 2 are signed and 3 to 5 unsigned, each in the order plain, saturating, halving.
    // Kind 4 gives the unsigned bit and op2 = 1, so with operation 5, whose op1 is 6, the result
    // is 0xFAE0 and 0xF050: UQSAX.
    const unsigned isUnsigned = kind / 3, op2 = kind % 3;
    u.body.push_back(t32(0xFA80 | (op1s[op] << 4) | g.reg(),
                         0xF000 | (g.reg() << 8) | (isUnsigned << 6) | (op2 << 4) | g.reg(), kSimd, forms[kind][op]));
}

// Covers three separate encodings of saturation. Each can set the sticky APSR.Q flag, which stays
// set until something writes it.
void saturate(Gen& g, Unit& u) {
    const unsigned rd = g.reg(), rn = g.reg();
    switch (g.rng.below(3)) {
    case 0: {  // QADD QDADD QSUB QDSUB
        static constexpr std::array<std::string_view, 4> forms{"qadd", "qdadd", "qsub", "qdsub"};
        const unsigned op2 = g.rng.below(4);
        u.body.push_back(t32(0xFA80 | rn, 0xF080 | (rd << 8) | (op2 << 4) | g.reg(), kSat, forms[op2]));
        break;
    }
    case 1: {  // SSAT and USAT with a shift: LSL 0-31 or ASR 1-31
        const bool isUnsigned = g.rng.coin();
        const unsigned sh = g.rng.below(2);
        // ASR with amount 0 must not come out: with the shift bit set and a zero amount the
        // encoding is that of SSAT16 or USAT16, which the default case makes under their own
        // names.
        const unsigned amount = sh ? g.rng.range(1, 31) : g.rng.below(32);
        // The low five bits are the saturation position. SSAT counts it from one, so 0 to 31 mean
        // widths of 1 to 32 bits, while USAT takes it as the width itself, where 0 clamps the
        // result to zero.
        u.body.push_back(t32((isUnsigned ? 0xF380 : 0xF300) | (sh << 5) | rn,
                             ((amount >> 2) << 12) | (rd << 8) | ((amount & 3) << 6) | g.rng.below(32), kSat,
                             isUnsigned ? "usat" : "ssat"));
        break;
    }
    default: {  // SSAT16 and USAT16; the saturating SIMD forms are parallelAddSubtract's
        const bool isUnsigned = g.rng.coin();
        // The position has four bits here because each halfword saturates on its own: 1 to 16 bits
        // when signed, 0 to 15 when unsigned.
        u.body.push_back(t32(isUnsigned ? 0xF3A0 | rn : 0xF320 | rn, (rd << 8) | g.rng.below(16), kSat,
                             isUnsigned ? "usat16" : "ssat16"));
        break;
    }
    }
}

void packing(Gen& g, Unit& u) {
    const unsigned rd = g.reg(), rn = g.reg(), rm = g.reg();
    switch (g.rng.below(3)) {
    case 0: {  // PKHBT (LSL) and PKHTB (ASR, where 0 means 32)
        const unsigned tb = g.rng.below(2);
        const unsigned amount = g.rng.below(32);
        u.body.push_back(t32(0xEAC0 | rn, ((amount >> 2) << 12) | (rd << 8) | ((amount & 3) << 6) | (tb << 5) | rm,
                             kPack, tb ? "pkhtb" : "pkhbt"));
        break;
    }
    // SEL picks each result byte from Rn or Rm by the APSR.GE bits, so it makes earlier errors in
    // those flags visible in a register.
    case 1: u.body.push_back(t32(0xFAA0 | rn, 0xF080 | (rd << 8) | rm, kPack, "sel")); break;
    default: {  // the extend-and-add forms
        static constexpr std::array<std::string_view, 6> forms{"sxtah",   "uxtah", "sxtab16",
                                                               "uxtab16", "sxtab", "uxtab"};
        // The index is the opcode, in the same order as the list in extend(). Here Rn is an
        // ordinary register; PC in that field would give the plain extend instead.
        const unsigned op = g.rng.below(6);
        u.body.push_back(
            t32(0xFA00 | (op << 4) | rn, 0xF080 | (rd << 8) | (g.rng.below(4) << 4) | rm, kPack, forms[op]));
        break;
    }
    }
}

// Half of the draws prepare the operands: one in four loads a zero divisor and one in four the
// overflowing pair. The others divide whatever the registers hold.
void divide(Gen& g, Unit& u) {
    const unsigned rd = g.reg(), rn = g.reg(), rm = g.reg();
    // Zero divisors (a fault when CCR.DIV_0_TRP is set) and the one overflowing quotient.
    switch (g.rng.below(4)) {
    case 0: g.load(u, rm, 0); break;
    case 1:
        // One register can't hold both operands, so when the draws coincide the division runs on
        // the present contents. With the pair loaded, SDIV computes -2^31 / -1, which wraps to
        // 0x80000000, while UDIV gives 0.
        if (rn != rm) {
            g.load(u, rn, 0x80000000u);
            g.load(u, rm, 0xFFFFFFFFu);
        }
        break;
    default: break;
    }
    const bool isUnsigned = g.rng.coin();
    const Instruction division =
        t32((isUnsigned ? 0xFBB0 : 0xFB90) | rn, 0xF0F0 | (rd << 8) | rm, kDiv, isUnsigned ? "udiv" : "sdiv");
    // With the trap bit clear a zero divisor yields a quotient of 0 and no fault, so the division
    // needs no branches around it.
    if (!(g.ccr & kCcrDiv0Trp)) {
        u.body.push_back(division);
        return;
    }
    // QEMU 7.2 raises the divide-by-zero fault from a helper it takes to leave the registers
    // alone, so registers that later instructions of the same translation block overwrite (the
    // quotient's, among others) keep stale values in its fault state. A branch to the next
    // instruction before and after the divide ends the blocks around it.
    u.conditional = false;
    // An IT block may hold a branch only as its last instruction. This unit places one before the
    // divide, so it can't be made conditional.
    u.body.push_back(t16(kBranchToNext, kDiv, "b-next"));
    u.body.push_back(division);
    u.body.push_back(t16(kBranchToNext, kDiv, "b-next"));
}

void bitField(Gen& g, Unit& u) {
    const unsigned rd = g.reg(), rn = g.reg();
    const unsigned lsb = g.rng.below(32);
    // Places the fields the four forms share: lsb split like a shift amount, Rd, and a last 5-bit
    // field whose meaning depends on the form.
    const auto field = [&](unsigned low5) { return ((lsb >> 2) << 12) | (rd << 8) | ((lsb & 3) << 6) | low5; };
    switch (g.rng.below(4)) {
    // The 5-bit field is the width minus one, and the field must end at bit 31 or below. With lsb
    // = 20 the draw is 0 to 11, so widths run from 1 to 12.
    case 0: u.body.push_back(t32(0xF340 | rn, field(g.rng.below(32 - lsb)), kBitField, "sbfx")); break;
    case 1: u.body.push_back(t32(0xF3C0 | rn, field(g.rng.below(32 - lsb)), kBitField, "ubfx")); break;
    // Here the 5-bit field is the top bit's position, not a width, and a value below lsb would be
    // UNPREDICTABLE. With lsb = 20 it lies between 20 and 31.
    case 2: u.body.push_back(t32(0xF360 | rn, field(g.rng.range(lsb, 31)), kBitField, "bfi")); break;
    // BFC is BFI with PC in the Rn field, so the drawn rn goes unused here.
    default: u.body.push_back(t32(0xF36F, field(g.rng.range(lsb, 31)), kBitField, "bfc")); break;
    }
}

void extend(Gen& g, Unit& u) {
    // SXTH UXTH SXTB16 UXTB16 SXTB UXTB with a rotation (Rn = PC).
    static constexpr std::array<std::string_view, 6> forms{"sxth", "uxth", "sxtb16", "uxtb16", "sxtb", "uxtb"};
    // The index is the opcode at bits 6-4. The rotation drawn below is 0 to 3 and turns Rm right
    // by 0, 8, 16 or 24 bits before the extension.
    const unsigned op = g.rng.below(6);
    u.body.push_back(
        t32(0xFA0F | (op << 4), 0xF080 | (g.reg() << 8) | (g.rng.below(4) << 4) | g.reg(), kExtend, forms[op]));
}

void reverse(Gen& g, Unit& u) {
    // REV REV16 RBIT REVSH and CLZ, which repeat Rm in the Rn field.
    static constexpr std::array<Op, 5> ops{{{0xFA90'F080, "rev"},
                                            {0xFA90'F090, "rev16"},
                                            {0xFA90'F0A0, "rbit"},
                                            {0xFA90'F0B0, "revsh"},
                                            {0xFAB0'F080, "clz"}}};
    const Op& op = g.rng.pick(ops);
    // Drawn once and used in both fields, because two different register numbers there are
    // UNPREDICTABLE.
    const unsigned rm = g.reg();
    // Splits the packed opcode into its halfwords: CLZ with Rm = r3 gives 0xFAB3 and 0xF083, to
    // which Rd is added at bit 8.
    u.body.push_back(t32((op.bits >> 16) | rm, (op.bits & 0xFFFF) | (g.reg() << 8) | rm, kReverse, op.form));
}

}  // namespace difftest
