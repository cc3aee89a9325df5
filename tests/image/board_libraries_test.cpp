// The board-support UART and thread libraries in the built images: present in the console
// programs that call neither, the switcher's handler in the SysTick slot only where an image
// installs it, and that handler as plain assembly with nothing of a compiler's entry or exit.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "image_facts.h"

namespace image {
namespace {

constexpr std::uint32_t kSysTickSlot = 15;

const char* const kLibraryRoutines[] = {
    "UART_Init",    "UART_InChar", "UART_OutChar", "UART_OutString", "OutCRLF",     "UART_InString", "UART_OutUHex",
    "UART_OutUDec", "UART_InUHex", "UART_InUDec",  "createThread",   "initSysTick", "startSwitcher", "SysTick_Handler"};

TEST(BoardLibraries, ConsoleProgramsHoldEveryRoutineAndLeaveSysTickToTheDefaultHandler) {
    for (const char* program : {"lumapad", "lumaterm"}) {
        SCOPED_TRACE(program);
        const ImageFacts& facts = factsOf(program);
        for (const char* routine : kLibraryRoutines) {
            const auto symbol = facts.symbol(routine);
            ASSERT_TRUE(symbol) << routine;
            EXPECT_EQ(symbol->type, 'T') << routine;
            EXPECT_GT(symbol->size, 0u) << routine;
        }
        EXPECT_EQ(facts.word(kSysTickSlot * 4), facts.address("IntDefaultHandler") | kThumb);
        EXPECT_EQ(facts.word(facts.address("TCB_Size")), 12u) << "initialised data";
    }
}

TEST(BoardLibraries, ThreadsImageInstallsTheSwitchHandler) {
    const ImageFacts& facts = factsOf("threads");
    EXPECT_EQ(facts.word(kSysTickSlot * 4), facts.address("SysTick_Handler") | kThumb);
}

// No push, pop or other use of the stack pointer: the handler saves nothing on the main stack.
// It masks first, unmasks just before it returns through lr, and keeps no literal pool.
TEST(BoardLibraries, SwitchHandlerIsPlainAssemblyMaskedFromFirstToLast) {
    const ImageFacts& facts = factsOf("threads");
    const auto code = facts.function("SysTick_Handler");
    ASSERT_GE(code.size(), 3u);
    EXPECT_EQ(code.front().mnemonic, "cpsid");
    EXPECT_EQ(code[code.size() - 2].mnemonic, "cpsie");
    EXPECT_EQ(code.back().mnemonic, "bx");
    EXPECT_EQ(code.back().operands, "lr");
    for (const Instruction& i : code) {
        EXPECT_EQ(i.operands.find("sp"), std::string::npos)
            << std::hex << i.address << " " << i.mnemonic << " " << i.operands;
        EXPECT_NE(i.mnemonic.rfind("push", 0), 0u) << std::hex << i.address;
        EXPECT_NE(i.mnemonic.rfind("pop", 0), 0u) << std::hex << i.address;
        EXPECT_NE(i.mnemonic, ".word") << std::hex << i.address;
    }
}

}  // namespace
}  // namespace image
