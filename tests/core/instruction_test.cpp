// Single instructions as the core executes them: one table of encodings with the registers and
// memory they start from and what they leave (registers, the flags N Z C V Q and GE, memory)
// with the cycles they take by the Cortex-M4 timing table; one of floating-point instructions
// with their FPSCR flags; one of encodings this processor does not have.
#include "board/regs/scb.h"
#include "tests/core/code_runner.h"

namespace sim::test {
namespace {

using R = Emulator::Reg;
using Registers = CodeRunner::Registers;
constexpr std::uint32_t kData = CodeRunner::kData;

// APSR N Z C V Q as CodeRunner::flags gives them.
constexpr std::uint32_t N = 16, Z = 8, C = 4, V = 2, Q = 1;

struct Word {
    std::uint32_t address, value;
};

struct Case {
    const char* name;
    std::vector<std::uint16_t> code;
    Registers in;
    Registers out;
    std::uint32_t flags;  // N Z C V Q after it
    std::uint64_t cycles;
    std::uint32_t ge = 0;  // APSR.GE after it
    std::vector<Word> memoryIn = {};
    std::vector<Word> memoryOut = {};
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Instructions : public ::testing::TestWithParam<Case> {};

TEST_P(Instructions, LeaveTheirResultsInTheirCycles) {
    const Case& c = GetParam();
    CodeRunner runner;
    for (const Word& w : c.memoryIn) runner.writeWords(w.address, {w.value});
    ASSERT_TRUE(runner.execute(c.code, c.in))
        << (runner.run.emu.faults().empty() ? "no end" : runner.run.emu.faults()[0].cause);
    for (const auto& [r, value] : c.out) EXPECT_EQ(runner.reg(r), value) << "register " << static_cast<int>(r);
    EXPECT_EQ(runner.flags(), c.flags);
    EXPECT_EQ((runner.reg(R::XPSR) >> 16) & 0xF, c.ge);
    for (const Word& w : c.memoryOut) EXPECT_EQ(runner.word(w.address), w.value) << std::hex << w.address;
    EXPECT_EQ(runner.cycles, c.cycles);
}

const std::vector<std::uint16_t> kThreeHundredNops(300, 0xBF00);

INSTANTIATE_TEST_SUITE_P(
    Table, Instructions,
    ::testing::Values(
        // Data processing: 1 cycle each.
        Case{"AddsOverflows", {0x1888}, {{R::R1, 0x7FFFFFFF}, {R::R2, 1}}, {{R::R0, 0x80000000}}, N | V, 1},
        Case{"SubsEqual", {0x1A88}, {{R::R1, 5}, {R::R2, 5}}, {{R::R0, 0}}, Z | C, 1},
        Case{"SubsBorrows", {0x1A88}, {{R::R1, 3}, {R::R2, 5}}, {{R::R0, 0xFFFFFFFE}}, N, 1},
        Case{"Negs", {0x4248}, {{R::R1, 1}}, {{R::R0, 0xFFFFFFFF}}, N, 1},
        Case{"LslsCarriesOut", {0x0048}, {{R::R1, 0x80000001}}, {{R::R0, 2}}, C, 1},
        Case{"LsrsBy32", {0x0808}, {{R::R1, 0x80000000}}, {{R::R0, 0}}, Z | C, 1},
        Case{"Asrs", {0x1048}, {{R::R1, 0x80000003}}, {{R::R0, 0xC0000001}}, N | C, 1},
        Case{"RorsByRegister", {0x41C8}, {{R::R0, 1}, {R::R1, 1}}, {{R::R0, 0x80000000}}, N | C, 1},
        Case{"MvnsKeepsTheCarry", {0x43C8}, {{R::R1, 0}}, {{R::R0, 0xFFFFFFFF}}, N, 1},
        Case{"AdcsAddsTheCarry", {0x4292, 0x4148}, {{R::R0, 1}, {R::R1, 2}}, {{R::R0, 4}}, 0, 2},  // CMP r2, r2 sets C
        Case{"AndModifiedImmediate", {0xF001, 0x20FF}, {{R::R1, 0x12345678}}, {{R::R0, 0x12005600}}, 0, 1},
        Case{"OrrShiftedRegister", {0xEA41, 0x1002}, {{R::R1, 1}, {R::R2, 0x10}}, {{R::R0, 0x101}}, 0, 1},
        Case{"MovwMovt", {0xF241, 0x2034, 0xF6CA, 0x30CD}, {}, {{R::R0, 0xABCD1234}}, 0, 2},
        Case{"Ubfx", {0xF3C1, 0x1007}, {{R::R1, 0x12345678}}, {{R::R0, 0x67}}, 0, 1},
        Case{"Sbfx", {0xF341, 0x1007}, {{R::R1, 0x00000F80}}, {{R::R0, 0xFFFFFFF8}}, 0, 1},
        Case{"Bfi", {0xF361, 0x200B}, {{R::R0, 0xFFFFFFFF}, {R::R1, 5}}, {{R::R0, 0xFFFFF5FF}}, 0, 1},
        Case{"Bfc", {0xF36F, 0x000F}, {{R::R0, 0xFFFFFFFF}}, {{R::R0, 0xFFFF0000}}, 0, 1},
        Case{"Clz", {0xFAB1, 0xF081}, {{R::R1, 0x00010000}}, {{R::R0, 15}}, 0, 1},
        Case{"Rbit", {0xFA91, 0xF0A1}, {{R::R1, 1}}, {{R::R0, 0x80000000}}, 0, 1},
        Case{"Rev", {0xBA08}, {{R::R1, 0x11223344}}, {{R::R0, 0x44332211}}, 0, 1},
        Case{"Rev16", {0xBA48}, {{R::R1, 0x11223344}}, {{R::R0, 0x22114433}}, 0, 1},
        Case{"Revsh", {0xBAC8}, {{R::R1, 0x000080FF}}, {{R::R0, 0xFFFFFF80}}, 0, 1},
        Case{"SsatSaturatesAndSetsQ", {0xF301, 0x0007}, {{R::R1, 300}}, {{R::R0, 127}}, Q, 1},
        Case{"UsatOfANegative", {0xF381, 0x0008}, {{R::R1, 0xFFFFFFFB}}, {{R::R0, 0}}, Q, 1},
        Case{"Qadd", {0xFA82, 0xF081}, {{R::R1, 0x7FFFFFFF}, {R::R2, 1}}, {{R::R0, 0x7FFFFFFF}}, Q, 1},
        Case{"Sadd16SetsGeByHalfword",
             {0xFA91, 0xF002},
             {{R::R1, 0x80000001}, {R::R2, 0x00010001}},  // -32768 + 1 in the top half
             {{R::R0, 0x80010002}},
             0,
             1,
             0b0011},
        Case{"Uadd8ThenSel",  // UADD8 r3, r4, r5 sets GE 1010; SEL r0, r1, r2 takes those bytes from r1
             {0xFA84, 0xF345, 0xFAA1, 0xF082},
             {{R::R1, 0xAAAAAAAA}, {R::R2, 0xBBBBBBBB}, {R::R4, 0xFF01FF01}, {R::R5, 0x01010101}},
             {{R::R3, 0x00020002}, {R::R0, 0xAABBAABB}},
             0,
             2,
             0b1010},
        Case{"Mul", {0xFB01, 0xF002}, {{R::R1, 0x10000}, {R::R2, 0x10000}}, {{R::R0, 0}}, 0, 1},
        Case{"Umull", {0xFBA2, 0x0103}, {{R::R2, 0xFFFFFFFF}, {R::R3, 2}}, {{R::R0, 0xFFFFFFFE}, {R::R1, 1}}, 0, 1},
        Case{"Smull",
             {0xFB82, 0x0103},
             {{R::R2, 0xFFFFFFFE}, {R::R3, 3}},
             {{R::R0, 0xFFFFFFFA}, {R::R1, 0xFFFFFFFF}},
             0,
             1},
        Case{"Smlabb", {0xFB11, 0x3002}, {{R::R1, 0x0001FFFF}, {R::R2, 3}, {R::R3, 10}}, {{R::R0, 7}}, 0, 1},
        Case{"SmmulrRounds", {0xFB51, 0xF012}, {{R::R1, 0x40000000}, {R::R2, 3}}, {{R::R0, 1}}, 0, 1},
        // Divisions: 2 cycles and one for every 3 bits of the quotient, at most 12.
        Case{"UdivOfAFourBitQuotient", {0xFBB1, 0xF0F2}, {{R::R1, 100}, {R::R2, 7}}, {{R::R0, 14}}, 0, 4},
        Case{"SdivOfANegative", {0xFB91, 0xF0F2}, {{R::R1, 0xFFFFFF9C}, {R::R2, 7}}, {{R::R0, 0xFFFFFFF2}}, 0, 4},
        Case{"UdivOfA32BitQuotient", {0xFBB1, 0xF0F2}, {{R::R1, 0xFFFFFFFF}, {R::R2, 1}}, {{R::R0, 0xFFFFFFFF}}, 0, 12},
        Case{"UdivByZeroGivesZero", {0xFBB1, 0xF0F2}, {{R::R1, 5}, {R::R2, 0}}, {{R::R0, 0}}, 0, 2},
        Case{"SxtabRotated", {0xFA41, 0xF092}, {{R::R1, 0x100}, {R::R2, 0x0000FF00}}, {{R::R0, 0xFF}}, 0, 1},
        Case{"Uxtb16", {0xFA3F, 0xF081}, {{R::R1, 0x12345678}}, {{R::R0, 0x00340078}}, 0, 1},
        Case{"Pkhtb", {0xEAC1, 0x4022}, {{R::R1, 0x11112222}, {R::R2, 0x33334444}}, {{R::R0, 0x11113333}}, 0, 1},
        Case{"Usad8", {0xFB71, 0xF002}, {{R::R1, 0x01020304}, {R::R2, 0x04030201}}, {{R::R0, 8}}, 0, 1},
        // IT: the instructions whose condition fails take their cycle too; a flag-setting
        // 16-bit form inside the block does not set the flags.
        Case{"IteRunsOneOfTwo", {0x2901, 0xBF0C, 0x2005, 0x2006}, {{R::R1, 1}}, {{R::R0, 5}}, Z | C, 4},
        Case{"AddsInsideItLeavesTheFlags", {0x2200, 0xBF08, 0x3001}, {{R::R0, 0}}, {{R::R0, 1}}, Z, 3},
        // CMP, IT, and a load whose condition fails: 1 cycle instead of 2, and no load.
        Case{"LoadWhoseConditionFails",
             {0x2801, 0xBF08, 0x680A},
             {{R::R0, 0}, {R::R1, kData}, {R::R2, 7}},
             {{R::R2, 7}},
             N,
             3},
        // Loads and stores: 2 cycles, 1 right after another single load or store.
        Case{"LdrLdrPipelines",
             {0x6808, 0x684A},
             {{R::R1, kData}},
             {{R::R0, 0x11111111}, {R::R2, 0x22222222}},
             0,
             3,
             0,
             {{kData, 0x11111111}, {kData + 4, 0x22222222}}},
        Case{"LdrNopLdrDoesNot",
             {0x6808, 0xBF00, 0x684A},
             {{R::R1, kData}},
             {{R::R0, 0x11111111}, {R::R2, 0x22222222}},
             0,
             5,
             0,
             {{kData, 0x11111111}, {kData + 4, 0x22222222}}},
        Case{"StrThenLdr", {0x6008, 0x680A}, {{R::R0, 0x55}, {R::R1, kData}}, {{R::R2, 0x55}}, 0, 3},
        Case{"Ldrd",
             {0xE9D1, 0x2300},
             {{R::R1, kData}},
             {{R::R2, 0x11111111}, {R::R3, 0x22222222}},
             0,
             3,
             0,
             {{kData, 0x11111111}, {kData + 4, 0x22222222}}},
        Case{"PushFour",
             {0xB40F},
             {{R::R0, 1}, {R::R1, 2}, {R::R2, 3}, {R::R3, 4}, {R::SP, kData + 0x100}},
             {{R::SP, kData + 0xF0}},
             0,
             5,
             0,
             {},
             {{kData + 0xF0, 1}, {kData + 0xF4, 2}, {kData + 0xF8, 3}, {kData + 0xFC, 4}}},
        Case{"LdmWritesBack",
             {0xC90C},
             {{R::R1, kData}},
             {{R::R1, kData + 8}, {R::R2, 0x11111111}, {R::R3, 0x22222222}},
             0,
             3,
             0,
             {{kData, 0x11111111}, {kData + 4, 0x22222222}}},
        Case{"LdrshSignExtends", {0xF9B1, 0x0000}, {{R::R1, kData}}, {{R::R0, 0xFFFF8001}}, 0, 2, 0, {{kData, 0x8001}}},
        Case{"UnalignedLdrReadsItsFourBytes",
             {0xF8D1, 0x0001},
             {{R::R1, kData}},
             {{R::R0, 0x55443322}},
             0,
             2,
             0,
             {{kData, 0x44332211}, {kData + 4, 0x88776655}}},
        Case{"StrhPreIndexedWritesBack",
             {0xF821, 0x0D02},
             {{R::R0, 0xBEEF}, {R::R1, kData + 6}},
             {{R::R1, kData + 4}},
             0,
             2,
             0,
             {{kData + 4, 0x22222222}},
             {{kData + 4, 0x2222BEEF}}},
        // Branches: a taken one 2 cycles (the refill P is 1), one not taken 1.
        Case{"B", {0xE7FF}, {}, {}, 0, 2}, Case{"BneNotTaken", {0x2800, 0xD1FF}, {{R::R0, 0}}, {}, Z | C, 2},
        Case{"CbzTakenSkipsTheNop", {0xB100, 0xBF00}, {{R::R0, 0}}, {}, 0, 2},
        Case{"BlSetsLr", {0xF000, 0xF800}, {}, {{R::LR, (kCode + 4) | 1}}, 0, 2},
        Case{"ThreeHundredNops", kThreeHundredNops, {}, {}, 0, 300},
        // SUBS 1 and BNE taken 2 a pass; the last BNE is not taken.
        Case{"ThousandPassesOfSubsBne", {0x3801, 0xD1FD}, {{R::R0, 1000}}, {{R::R0, 0}}, Z | C, 1000 * 3 - 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Floating point: S registers in and out, FPSCR before and after.
struct FpCase {
    const char* name;
    std::vector<std::uint16_t> code;
    std::vector<std::pair<unsigned, std::uint32_t>> in;
    std::uint32_t s0;  // S0 after it
    std::uint32_t fpscrIn;
    std::uint32_t fpscrOut;
    std::uint64_t cycles;
};

void PrintTo(const FpCase& c, std::ostream* os) { *os << c.name; }

// FPSCR fields.
constexpr std::uint32_t kIoc = 1u << 0, kOfc = 1u << 2, kUfc = 1u << 3, kIxc = 1u << 4, kIdc = 1u << 7;
constexpr std::uint32_t kFz = 1u << 24, kDn = 1u << 25, kRoundDown = 2u << 22;
constexpr std::uint32_t kOne = 0x3F800000, kTwo = 0x40000000, kThree = 0x40400000;

class FpInstructions : public ::testing::TestWithParam<FpCase> {};

TEST_P(FpInstructions, RoundAndFlagAsTheFpuDoes) {
    const FpCase& c = GetParam();
    CodeRunner runner;
    for (const auto& [n, value] : c.in) runner.setSingle(n, value);
    // An FP context already open: a first FP instruction would take FPSCR's modes from FPDSCR.
    runner.run.emu.setReg(R::CONTROL, kControlFpca);
    runner.run.emu.setFpscr(c.fpscrIn);
    ASSERT_TRUE(runner.execute(c.code));
    EXPECT_EQ(runner.single(0), c.s0) << std::hex << runner.single(0);
    EXPECT_EQ(runner.run.emu.fpscr(), c.fpscrOut) << std::hex << runner.run.emu.fpscr();
    EXPECT_EQ(runner.cycles, c.cycles);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FpInstructions,
    ::testing::Values(
        FpCase{"Vadd", {0xEE30, 0x0A81}, {{1, 0x3FC00000}, {2, 0x40100000}}, 0x40700000, 0, 0, 1},  // 1.5 + 2.25
        FpCase{"VmlaIn3Cycles", {0xEE00, 0x0A81}, {{0, kOne}, {1, kTwo}, {2, kThree}}, 0x40E00000, 0, 0, 3},
        FpCase{"VdivRoundsIn14Cycles", {0xEE80, 0x0A81}, {{1, kOne}, {2, kThree}}, 0x3EAAAAAB, 0, kIxc, 14},
        FpCase{"VsqrtIn14Cycles", {0xEEB1, 0x0AE0}, {{1, kTwo}}, 0x3FB504F3, 0, kIxc, 14},
        FpCase{"VcvtRoundsTowardsZero", {0xEEBD, 0x0AE0}, {{1, 0xC0200000}}, 0xFFFFFFFE, 0, kIxc, 1},  // -2.5
        FpCase{"VcvtrRoundsToEven", {0xEEBD, 0x0A60}, {{1, 0xC0600000}}, 0xFFFFFFFC, 0, kIxc, 1},      // -3.5
        FpCase{"VcvtFromUnsigned", {0xEEB8, 0x0A60}, {{1, 0xFFFFFFFF}}, 0x4F800000, 0, kIxc, 1},
        FpCase{"VcvtbFromHalf", {0xEEB2, 0x0A60}, {{1, 0x00003C00}}, kOne, 0, 0, 1},
        FpCase{"VmovImmediate", {0xEEB7, 0x0A00}, {}, kOne, 0, 0, 1},
        FpCase{
            "SignallingNanBeatsQuietNan", {0xEE30, 0x0A81}, {{1, 0x7FC00001}, {2, 0x7F800002}}, 0x7FC00002, 0, kIoc, 1},
        FpCase{"DefaultNanMode", {0xEE30, 0x0A81}, {{1, 0x7FC00001}, {2, 0x7F800002}}, 0x7FC00000, kDn, kDn | kIoc, 1},
        FpCase{"OverflowToInfinity", {0xEE20, 0x0A81}, {{1, 0x7F7FFFFF}, {2, kTwo}}, 0x7F800000, 0, kOfc | kIxc, 1},
        // Tiny before rounding, rounded up to the smallest normal: still an underflow.
        FpCase{"TininessBeforeRounding",
               {0xEE20, 0x0A81},
               {{1, 0x3F7FFFFF}, {2, 0x00800000}},
               0x00800000,
               0,
               kUfc | kIxc,
               1},
        FpCase{"FlushToZeroOfAnInput", {0xEE30, 0x0A81}, {{1, 0x00000001}, {2, kOne}}, kOne, kFz, kFz | kIdc, 1},
        FpCase{"DenormalInputWithoutFlushing", {0xEE30, 0x0A81}, {{1, 0x00000001}, {2, kOne}}, kOne, 0, kIxc, 1},
        FpCase{"ExactCancellationRoundingDownIsMinusZero",
               {0xEE30, 0x0AC1},
               {{1, kOne}, {2, kOne}},
               0x80000000,
               kRoundDown,
               kRoundDown,
               1},
        // Fused: (1 + 2^-23)^2 - (1 + 2^-22) is 2^-46 exactly; VMLA would round the product first and give 0.
        FpCase{"VfmaRoundsOnce",
               {0xEEA0, 0x0A81},
               {{0, 0xBF800002}, {1, 0x3F800001}, {2, 0x3F800001}},
               0x28800000,
               0,
               0,
               3},
        FpCase{"VnmlaNegatesBoth", {0xEE10, 0x0AC1}, {{0, kOne}, {1, kTwo}, {2, kThree}}, 0xC0E00000, 0, 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FpInstructions, VcmpSetsFpscrAndVmrsCopiesItToTheApsr) {
    CodeRunner runner;
    runner.setSingle(0, kOne);
    runner.setSingle(1, kTwo);
    ASSERT_TRUE(runner.execute({0xEEB4, 0x0A60, 0xEEF1, 0xFA10}));  // VCMP.F32 s0, s1; VMRS APSR_nzcv, FPSCR
    EXPECT_EQ(runner.run.emu.fpscr() >> 28, 0b1000u) << "1 < 2";
    EXPECT_EQ(runner.flags(), N);
    EXPECT_EQ(runner.cycles, 2u);
}

// Code in SRAM that rewrites itself runs as rewritten: MOVS r2, #5 runs in the first pass and is
// then overwritten with MOVS r2, #7, which the second pass runs.
TEST(SramCode, AnInstructionRewrittenByAStoreRunsAsWritten) {
    CodeRunner runner;
    ASSERT_TRUE(runner.execute({0x2302,   // MOVS r3, #2
                                0x2205,   // MOVS r2, #5, rewritten
                                0x8001,   // STRH r1, [r0]
                                0x3B01,   // SUBS r3, #1
                                0xD1FB},  // BNE to the MOVS r2
                               {{R::R0, kCode + 2}, {R::R1, 0x2207}}));
    EXPECT_EQ(runner.reg(R::R2), 7u);
    EXPECT_EQ(runner.reg(R::R3), 0u);
}

// Encodings of later architectures and of other FPUs fault as undefined, and so do UNDEFINED
// encodings of this one.
struct UndefinedCase {
    const char* name;
    std::vector<std::uint16_t> code;
};

void PrintTo(const UndefinedCase& c, std::ostream* os) { *os << c.name; }

class UndefinedEncodings : public ::testing::TestWithParam<UndefinedCase> {};

TEST_P(UndefinedEncodings, TakeAUsageFaultUndefinstr) {
    const UndefinedCase& c = GetParam();
    CodeRunner runner;
    runner.setSingle(1, kOne);
    EXPECT_FALSE(runner.execute(c.code, {{R::R1, kData}}));
    ASSERT_EQ(runner.run.emu.faults().size(), 1u);
    EXPECT_EQ(runner.run.emu.faults()[0].pc, kCode);
    EXPECT_EQ(runner.run.emu.faultStatus().cfsr, CFSR_UNDEFINSTR);
    EXPECT_EQ(runner.run.emu.faultStatus().hfsr, HFSR_FORCED) << "UsageFault is disabled: escalated";
}

INSTANTIATE_TEST_SUITE_P(
    Table, UndefinedEncodings,
    ::testing::Values(UndefinedCase{"Tt", {0xE841, 0xF000}}, UndefinedCase{"Lda", {0xE8D1, 0x0FAF}},
                      UndefinedCase{"Stl", {0xE8C1, 0x0FAF}}, UndefinedCase{"Ldaex", {0xE8D1, 0x0FEF}},
                      UndefinedCase{"Stlex", {0xE8C1, 0x0FE2}}, UndefinedCase{"Ldab", {0xE8D1, 0x0F8F}},
                      UndefinedCase{"Stlh", {0xE8C1, 0x0F9F}}, UndefinedCase{"VaddF64", {0xEE31, 0x0B02}},
                      UndefinedCase{"Vsel", {0xFE00, 0x0A81}}, UndefinedCase{"Vrintn", {0xFEB9, 0x0A60}},
                      UndefinedCase{"Vmaxnm", {0xFE80, 0x0A81}}, UndefinedCase{"VcvtF64F32", {0xEEB7, 0x0AE0}},
                      UndefinedCase{"BlxImmediate", {0xF000, 0xE800}}, UndefinedCase{"Udf16", {0xDE00}},
                      UndefinedCase{"Udf32", {0xF7F0, 0xA000}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sim::test
