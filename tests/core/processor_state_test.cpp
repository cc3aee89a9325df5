// Processor state as the Cortex-M4 keeps it: interworking branches to ARM state fault, the FP
// context follows FPCCR, and the special registers keep only their implemented bits.
#include "board/regs/scb.h"
#include "tests/core/code_runner.h"

namespace sim::test {
namespace {

using R = Emulator::Reg;
constexpr std::uint32_t kHandler = CodeRunner::kCode + 0x100;
constexpr std::uint32_t kXpsrThumb = 1u << 24;
constexpr std::uint32_t kDemcrMonEn = 1u << 16;
constexpr std::uint16_t kVmovS0One[] = {0xEEB7, 0x0A00};  // VMOV.F32 s0, #1.0

// Points the vector table at SRAM with `handler` in the slot of `exception`.
void installHandler(CodeRunner& runner, unsigned exception, std::uint32_t handler) {
    for (unsigned slot = 0; slot < EXC_IRQ0; ++slot) runner.writeWords(CodeRunner::kTable + 4 * slot, {0});
    runner.writeWords(CodeRunner::kTable + 4 * exception, {handler | 1u});
    runner.run.board->bus.write(VTOR, CodeRunner::kTable);
}

// BX and BLX to an address with bit 0 clear switch to ARM state, which this processor has not:
// the next instruction takes a UsageFault INVSTATE, its frame holding the target with T clear.
TEST(ArmState, BranchToAnEvenAddressFaultsInvstateWithTheThumbBitClearInTheFrame) {
    const struct {
        const char* name;
        std::uint16_t branch;
        std::optional<std::uint32_t> lr;
    } cases[] = {{"BX r0", 0x4700, std::nullopt}, {"BLX r0", 0x4780, (kCode + 2) | 1u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CodeRunner runner;
        EXPECT_FALSE(runner.execute({c.branch}, {{R::R0, kHandler}}));
        ASSERT_EQ(runner.run.emu.faults().size(), 1u);
        EXPECT_EQ(runner.run.emu.faults()[0].pc, kHandler);
        EXPECT_EQ(runner.run.emu.faultStatus().cfsr, CFSR_INVSTATE);
        const std::uint32_t frame = runner.reg(R::MSP);
        EXPECT_EQ(runner.word(frame + 6 * 4), kHandler) << "stacked PC: the branch target";
        EXPECT_EQ(runner.word(frame + 7 * 4) & kXpsrThumb, 0u) << "stacked xPSR with T = 0";
        if (c.lr) EXPECT_EQ(runner.word(frame + 5 * 4), *c.lr) << "BLX set LR before the fault";
    }
}

// With FPCCR.ASPEN the first FP instruction of a context sets CONTROL.FPCA and takes FPSCR's
// modes from FPDSCR; without it the core tracks no FP context.
TEST(FpContext, FpcaFollowsAspen) {
    const struct {
        std::uint32_t fpccr;
        std::uint32_t fpca;
    } cases[] = {{FPCCR_ASPEN | FPCCR_LSPEN, kControlFpca}, {FPCCR_LSPEN, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fpccr);
        CodeRunner runner;
        runner.run.board->bus.write(FPCCR, c.fpccr);
        ASSERT_TRUE(runner.execute({kVmovS0One[0], kVmovS0One[1]}));
        EXPECT_EQ(runner.reg(R::CONTROL) & kControlFpca, c.fpca);
    }
}

TEST(FpContext, ANewContextInAHandlerStartsWithFpscrFromFpdscr) {
    constexpr std::uint32_t kRoundTowardsZero = 3u << 22;
    CodeRunner runner;
    runner.run.board->bus.write(FPDSCR, kRoundTowardsZero);
    installHandler(runner, EXC_SVCALL, kHandler);
    runner.writeHalves(kHandler, {0xEEF1, 0x0A10});  // VMRS r0, FPSCR
    // Thread mode opens an FP context, sets FPSCR to 0 and calls SVC.
    runner.writeHalves(kCode, {kVmovS0One[0], kVmovS0One[1], 0xEEE1, 0x1A10, 0xDF00});  // VMSR FPSCR, r1; SVC #0
    runner.run.emu.setReg(R::R1, 0);
    runner.run.emu.setReg(R::PC, kCode);
    ASSERT_TRUE(runner.run.emu.runToAddress(kHandler + 4, milliseconds(1)));
    EXPECT_EQ(runner.reg(R::R0), kRoundTowardsZero) << "the handler's FPSCR came from FPDSCR";
    EXPECT_EQ(runner.run.board->bus.read(FPCCR) & FPCCR_LSPACT, 0u) << "its FP instruction preserved Thread's state";
    const std::uint32_t frame = runner.reg(R::MSP);
    EXPECT_EQ(runner.word(frame + 8 * 4), 0x3F800000u) << "S0 of Thread's context in the frame";
    EXPECT_EQ(runner.word(frame + 24 * 4), 0u) << "Thread's FPSCR in the frame";
}

// FPCCR's lazy state at entry: MONRDY only while DEMCR enables the debug monitor.
TEST(FpContext, MonrdyNeedsTheDebugMonitor) {
    for (const std::uint32_t demcr : {0u, kDemcrMonEn}) {
        SCOPED_TRACE(demcr);
        CodeRunner runner;
        runner.run.board->bus.write(DEMCR, demcr);
        installHandler(runner, EXC_SVCALL, kHandler);
        runner.writeHalves(kHandler, {0xBF00});
        runner.writeHalves(kCode, {kVmovS0One[0], kVmovS0One[1], 0xDF00});
        runner.run.emu.setReg(R::PC, kCode);
        ASSERT_TRUE(runner.run.emu.runToAddress(kHandler, milliseconds(1)));
        const std::uint32_t fpccr = runner.run.board->bus.read(FPCCR);
        EXPECT_EQ(fpccr & FPCCR_LSPACT, FPCCR_LSPACT);
        EXPECT_EQ(fpccr & FPCCR_THREAD, FPCCR_THREAD);
        EXPECT_EQ(fpccr & FPCCR_MONRDY, demcr ? FPCCR_MONRDY : 0u);
    }
}

// MSR then MRS: what each special register keeps of a value written.
TEST(SpecialRegisters, KeepOnlyTheirImplementedBits) {
    const struct {
        const char* name;
        std::vector<std::uint16_t> code;  // MSR <reg>, r1 (or a first value in r2 and then r1), MRS r0, <reg>
        std::uint32_t first, value, read;
    } cases[] = {
        {"BASEPRI 0xF0", {0xF381, 0x8811, 0xF3EF, 0x8011}, 0, 0xF0, 0xE0},
        {"BASEPRI 0x1F", {0xF381, 0x8811, 0xF3EF, 0x8011}, 0, 0x1F, 0x00},
        {"BASEPRI_MAX lowers", {0xF382, 0x8811, 0xF381, 0x8812, 0xF3EF, 0x8011}, 0x80, 0x40, 0x40},
        {"BASEPRI_MAX never raises", {0xF382, 0x8811, 0xF381, 0x8812, 0xF3EF, 0x8011}, 0x80, 0xA0, 0x80},
        {"CONTROL bit 3 is reserved", {0xF381, 0x8814, 0xF3EF, 0x8014}, 0, 0xC, kControlFpca},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CodeRunner runner;
        ASSERT_TRUE(runner.execute(c.code, {{R::R1, c.value}, {R::R2, c.first}}));
        EXPECT_EQ(runner.reg(R::R0), c.read);
    }
}

}  // namespace
}  // namespace sim::test
