// Reset as the processor and the board's start-up do it, on the real `sample` image: SRAM starts
// as junk, yet main finds its initialised data copied and everything else cleared.
#include "board/regs/gpio.h"
#include "board/startup_stack.h"
#include "tests/core/emulated_board.h"

namespace sim::test {
namespace {

TEST(Reset, SramStartsFilledFromTheSeed) {
    EmulatedBoard a("sample", 1), b("sample", 1), c("sample", 2);
    int nonZero = 0, differs = 0;
    for (std::uint32_t address = Emulator::kSramBase; address < Emulator::kSramBase + Emulator::kSramSize;
         address += 4) {
        EXPECT_EQ(a.emu.readWord(address), b.emu.readWord(address));
        nonZero += a.emu.readWord(address) != 0;
        differs += a.emu.readWord(address) != c.emu.readWord(address);
    }
    EXPECT_GT(nonZero, 8000) << "of 8192 words";
    EXPECT_GT(differs, 8000);
}

TEST(Reset, ProcessorTakesStackPointerAndResetAddressFromTheVectorTable) {
    EmulatedBoard run("sample");
    EXPECT_EQ(run.emu.startupStackBytes(), STARTUP_STACK_BYTES);
    EXPECT_EQ(run.emu.reg(Emulator::Reg::MSP), run.address("pui32Stack") + STARTUP_STACK_BYTES);
    EXPECT_EQ(run.emu.pc(), run.address("ResetISR"));
    EXPECT_EQ(run.emu.currentFunction(), "ResetISR");
    EXPECT_EQ(run.emu.activeException(), 0u);
    EXPECT_EQ(run.emu.instructions(), 0u);
    EXPECT_EQ(run.emu.readWord(0), run.emu.image().loadedWord(0));
    EXPECT_FALSE(run.emu.stackLowWater()) << "nothing written yet";
}

TEST(Reset, MainFindsInitialisedDataAndClearedBss) {
    EmulatedBoard run("sample");
    const std::uint32_t bssStart = run.address("__bss_start__");
    const std::uint32_t bssEnd = run.address("__bss_end__");
    ASSERT_LT(bssStart, bssEnd);
    std::uint32_t junk = 0;
    for (std::uint32_t a = bssStart; a < bssEnd; a += 4) junk |= run.emu.readWord(a);
    ASSERT_NE(junk, 0u) << "the fill must put junk where the start-up has to clear";
    ASSERT_NE(run.word("delay"), 1000u);
    const std::uint32_t pastBss = run.emu.readWord(bssEnd);

    run.runToMain();
    EXPECT_EQ(run.word("delay"), 1000u);
    EXPECT_EQ(run.word("i"), 0u);
    for (std::uint32_t a = bssStart; a < bssEnd; a += 4) EXPECT_EQ(run.emu.readWord(a), 0u) << std::hex << a;
    EXPECT_EQ(run.emu.readWord(bssEnd), pastBss) << "the word at __bss_end__ is not written";
    EXPECT_EQ(run.emu.currentFunction(), "main");
    // The start-up's fill of the stack is not stack use: nothing has been pushed yet.
    EXPECT_FALSE(run.emu.stackLowWater());
}

TEST(Reset, FloatingPointWorksInMainAtOnce) {
    EmulatedBoard run("fp_main");
    ASSERT_TRUE(run.emu.runToAddress(run.address("main"), milliseconds(10)));
    run.emu.runFor(microseconds(100));
    EXPECT_EQ(run.word("fpDone"), 1u);
    EXPECT_FALSE(run.emu.inFaultHandler());
    EXPECT_TRUE(run.emu.faults().empty());
    EXPECT_FLOAT_EQ(run.floatAt("fpProduct"), 1.5f * 2.25f + 0.5f);
    EXPECT_FLOAT_EQ(run.floatAt("fpQuotient"), 1.5f / 2.25f);
}

TEST(Reset, SampleLeavesTheLedDarkUntilSw1) {
    EmulatedBoard run("sample");
    run.emu.runFor(milliseconds(500));
    EXPECT_EQ(run.board->device<RgbLed>("RGB LED").history().size(), 1u);
    run.board->device<PushSwitch>("SW1").press();
    run.emu.runFor(milliseconds(150));
    run.board->device<PushSwitch>("SW1").release();
    run.emu.runFor(milliseconds(10));
    ASSERT_GE(run.board->device<RgbLed>("RGB LED").history().size(), 2u);
    EXPECT_EQ(run.board->device<RgbLed>("RGB LED").colour(), 1) << "green";
    // The firmware's store of the pattern landed raw on Port F's image; the model's levels
    // (LED pin high, both switch pull-ups) must be back in it for the next read.
    EXPECT_EQ(run.board->gpio('F').readImage()[GPIODATA_ALL / 4], 0x19u);
    // sample's calls need a few frames of the start-up stack, far from all of it.
    const std::uint32_t top = run.address("pui32Stack") + STARTUP_STACK_BYTES;
    ASSERT_TRUE(run.emu.stackLowWater());
    EXPECT_LT(*run.emu.stackLowWater(), top);
    EXPECT_GT(*run.emu.stackLowWater(), top - 128);
}

}  // namespace
}  // namespace sim::test
