// SysTick exception entry and return on the main and the process stack, with basic and
// floating-point frames, PRIMASK masking, and the board's default handler.
#include "board/regs/scb.h"
#include "tests/core/emulated_board.h"

namespace sim::test {
namespace {

constexpr std::uint32_t kXpsrAligned = 1u << 9;
constexpr std::uint32_t kControlSpsel = 1u << 1;

struct FrameCase {
    const char* image;
    std::uint32_t excReturn;
    const char* stack;  // symbol of the array the frame must lie in, or "" for the top of SRAM
    bool fpFrame;
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.image << " (EXC_RETURN 0x" << std::hex << c.excReturn << std::dec << (c.fpFrame ? ", FP frame" : "")
        << ")";
}

class SysTickFrames : public ::testing::TestWithParam<FrameCase> {};

// The image's loop checks after every step that the interrupted registers, flags and SP came
// back, and faults if not; the handler records what entry gave it.
TEST_P(SysTickFrames, EntryStacksAndReturnRestores) {
    const FrameCase& c = GetParam();
    EmulatedBoard run(c.image);
    const Time period = kResetCycle * 997;
    const Time duration = milliseconds(5);
    run.emu.runFor(duration);

    ASSERT_FALSE(run.emu.inFaultHandler()) << "the check loop saw a register change";
    ASSERT_TRUE(run.emu.faults().empty());
    const std::uint32_t ticks = run.word("ticks");
    EXPECT_NEAR(ticks, duration / period, 2);
    EXPECT_EQ(run.emu.exceptionsTaken(), ticks);
    EXPECT_GT(run.word("loops"), 10 * ticks) << "main keeps running between exceptions";

    EXPECT_EQ(run.word("lastExcReturn"), c.excReturn);
    EXPECT_EQ(run.word("lastIpsr"), EXC_SYSTICK);
    EXPECT_EQ(run.word("lastControl") & kControlSpsel, 0u) << "handlers run on the main stack";
    EXPECT_EQ(run.emu.image().symbolAt(run.word("lastStackedPc")), "main");
    const std::uint32_t xpsr = run.word("lastStackedXpsr");
    EXPECT_EQ(xpsr & 0x1FF, 0u) << "interrupted Thread mode";
    EXPECT_EQ(xpsr & (1u << 24), 1u << 24) << "Thumb bit";
    EXPECT_EQ(xpsr & kXpsrAligned, kXpsrAligned) << "the loop's SP is 4 mod 8";

    const std::uint32_t frame = run.word("lastFramePtr");
    EXPECT_EQ(frame % 8, 0u);
    const std::uint32_t frameBytes = c.fpFrame ? 26 * 4 : 8 * 4;
    if (*c.stack) {
        const std::uint32_t base = run.address(c.stack);
        EXPECT_GE(frame, base);
        EXPECT_LE(frame + frameBytes + 4, base + 256);
    } else {
        EXPECT_LE(frame + frameBytes + 4, Emulator::kSramBase + Emulator::kSramSize);
        EXPECT_GE(frame, Emulator::kSramBase + Emulator::kSramSize - 64 - frameBytes);
    }
    if (c.fpFrame) {
        EXPECT_EQ(run.emu.readWord(frame + 32), 0x3FC00000u) << "stacked S0 = 1.5f";
    }
    EXPECT_EQ(run.emu.readWord(frame + 6 * 4), run.word("lastStackedPc"));
}

INSTANTIATE_TEST_SUITE_P(Stacks, SysTickFrames,
                         ::testing::Values(FrameCase{"systick_msp", 0xFFFFFFF9, "", false},
                                           FrameCase{"systick_psp", 0xFFFFFFFD, "processStack", false},
                                           FrameCase{"systick_fp", 0xFFFFFFE9, "", true}),
                         [](const auto& info) { return std::string(info.param.image); });

TEST(SysTickPsp, ThreadModeKeepsTheProcessStackAfterReturn) {
    EmulatedBoard run("systick_psp");
    // Runs on, then stops in the loop rather than in the handler.
    const auto runToThreadMode = [&](Time duration) {
        run.emu.runFor(duration);
        for (int i = 0; i < 100 && run.emu.activeException() != 0; ++i) run.emu.runFor(kResetCycle * 10);
        ASSERT_EQ(run.emu.activeException(), 0u);
    };
    runToThreadMode(milliseconds(1));
    EXPECT_EQ(run.emu.reg(Emulator::Reg::CONTROL) & kControlSpsel, kControlSpsel);
    const std::uint32_t psp = run.emu.reg(Emulator::Reg::PSP);
    const std::uint32_t msp = run.emu.reg(Emulator::Reg::MSP);
    EXPECT_EQ(run.emu.reg(Emulator::Reg::SP), psp);
    EXPECT_EQ(psp, run.address("processStack") + 256 - 4) << "as main left it";
    const std::uint32_t ticks = run.word("ticks");

    runToThreadMode(milliseconds(1));
    EXPECT_GT(run.word("ticks"), ticks);
    EXPECT_EQ(run.emu.reg(Emulator::Reg::PSP), psp);
    EXPECT_EQ(run.emu.reg(Emulator::Reg::MSP), msp) << "the handlers' frames are gone from the main stack";
}

// A switcher's first SysTick comes from Thread mode on the main stack; its handler returns with
// 0xFFFFFFFD into a frame that software built on a thread's stack, and later ones resume it.
TEST(SysTickSwitch, HandlerReturnsIntoThreadsOnTheirProcessStacks) {
    EmulatedBoard run("systick_switch");
    run.emu.runFor(milliseconds(3));
    ASSERT_FALSE(run.emu.inFaultHandler());
    ASSERT_TRUE(run.emu.faults().empty());
    EXPECT_GE(run.word("switches"), 10u) << "one every 4000 cycles";
    EXPECT_LT(run.word("threadIndex"), 2u);
    EXPECT_EQ(run.word("handlerPrimask"), 1u);

    constexpr std::uint32_t kEntryWords = 17;  // r4-r11, r0-r3, r12, lr, CONTROL, IPSR, SP
    constexpr std::uint32_t kStackBytes = 64 * 4;
    const std::uint32_t entries = run.address("entries");
    const std::uint32_t stacks = run.address("threadStacks");
    const auto entryWord = [&](unsigned thread, unsigned word) {
        return run.emu.readWord(entries + 4 * (kEntryWords * thread + word));
    };
    for (unsigned thread = 0; thread < 2; ++thread) {
        SCOPED_TRACE("thread " + std::to_string(thread));
        // Thread 0 first runs after thread 1, with the r4-r11 main had at the first switch.
        if (thread == 1) {
            for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(entryWord(thread, i), 14 - i) << "r" << 4 + i;
        }
        for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(entryWord(thread, 8 + i), 6 - i) << "r0-r3, r12, lr word " << i;
        EXPECT_EQ(entryWord(thread, 14), kControlSpsel) << "Thread mode on PSP, no FP context";
        EXPECT_EQ(entryWord(thread, 15), 0u) << "IPSR";
        EXPECT_EQ(entryWord(thread, 16), stacks + kStackBytes * (thread + 1)) << "SP just past the stack array";
    }
    const std::uint32_t passesA = run.word("passes");
    const std::uint32_t passesB = run.emu.readWord(run.address("passes") + 4);
    EXPECT_GT(passesA, 0u);
    EXPECT_GT(passesB, 0u);
    run.emu.runFor(milliseconds(1));
    EXPECT_GT(run.word("passes"), passesA) << "thread 0 resumed";
    EXPECT_GT(run.emu.readWord(run.address("passes") + 4), passesB) << "thread 1 resumed";
    EXPECT_FALSE(run.emu.inFaultHandler());
}

TEST(Primask, MaskedSysTickIsTakenRightAfterUnmasking) {
    EmulatedBoard run("systick_primask");
    run.emu.runFor(milliseconds(1));
    ASSERT_FALSE(run.emu.inFaultHandler());
    EXPECT_EQ(run.word("ticksWhileMasked"), 0u) << "several wraps, none taken while masked";
    EXPECT_EQ(run.word("ticksAfterCpsie"), 1u) << "one pending exception, taken before the next instruction";
    EXPECT_EQ(run.word("ticksAfterMsr"), 2u);
    EXPECT_EQ(run.word("ticks"), 2u);
}

TEST(DefaultVector, EnabledSysTickEndsInIntDefaultHandler) {
    EmulatedBoard run("default_systick");
    run.emu.runFor(milliseconds(1));
    EXPECT_TRUE(run.emu.inDefaultHandler());
    EXPECT_FALSE(run.emu.inFaultHandler());
    EXPECT_EQ(run.emu.currentFunction(), "IntDefaultHandler");
    EXPECT_EQ(run.emu.activeException(), EXC_SYSTICK);
    EXPECT_EQ(run.emu.exceptionsTaken(), 1u) << "SysTick does not preempt its own handler";
    EXPECT_FALSE(run.emu.lockedUp());
}

// With FPCCR.LSPEN (set at reset) an FP context's frame reserves S0-S15 and FPSCR; they are
// written only at the handler's first FP instruction, and a return before one reloads nothing.
TEST(LazyFp, FpAreaReservedAndFilledOnlyAtTheHandlersFirstFpInstruction) {
    EmulatedBoard run("lazy_fp");
    run.emu.runFor(milliseconds(1));
    ASSERT_TRUE(run.emu.faults().empty());
    constexpr std::uint32_t kFpca = 1u << 2, kOnePointFive = 0x3FC00000, kFpAreaOffset = 0x20;
    EXPECT_EQ(run.word("controlInMain") & kFpca, kFpca) << "an FP instruction in Thread mode sets FPCA";

    EXPECT_EQ(run.word("pendsvControl") & kFpca, 0u) << "a handler starts without an FP context";
    EXPECT_EQ(run.word("pendsvFpccr") & (FPCCR_LSPACT | FPCCR_THREAD | FPCCR_HFRDY),
              FPCCR_LSPACT | FPCCR_THREAD | FPCCR_HFRDY);
    EXPECT_EQ(run.word("pendsvFpcar"), run.word("pendsvFrame") + kFpAreaOffset);
    EXPECT_EQ(run.word("pendsvFpArea"), 0xA5A5A5A5u) << "reserved, not written";
    EXPECT_EQ(run.word("s0AfterPendsv"), kOnePointFive);

    EXPECT_EQ(run.word("svcFpccr") & FPCCR_LSPACT, FPCCR_LSPACT);
    EXPECT_EQ(run.word("svcFpccrAfterFp") & FPCCR_LSPACT, 0u);
    EXPECT_EQ(run.word("svcFpcar"), run.word("svcFrame") + kFpAreaOffset);
    EXPECT_EQ(run.emu.readWord(run.word("svcFpcar")), kOnePointFive) << "S0 stacked at the first FP instruction";
    EXPECT_EQ(run.word("s0AfterSvc"), kOnePointFive) << "restored from the frame on return";
    EXPECT_EQ(run.board->bus.read(FPCCR) & FPCCR_LSPACT, 0u);
}

}  // namespace
}  // namespace sim::test
