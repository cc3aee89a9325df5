// Bit-band aliases and the ROM region on the bit_band image.
#include "board/regs/gpio.h"
#include "board/regs/scb.h"
#include "tests/core/emulated_board.h"

namespace sim::test {
namespace {

TEST(BitBand, AliasWordsReadAndWriteSingleBitsOfSramAndPeripherals) {
    EmulatedBoard run("bit_band");
    run.emu.runFor(milliseconds(1));
    EXPECT_EQ(run.word("afterSet"), 1u << 5);
    EXPECT_EQ(run.word("bitReads"), 1u);
    EXPECT_EQ(run.emu.readWord(run.address("bitReads") + 4), 0u);
    EXPECT_EQ(run.word("afterByteBit"), (1u << 5) | (1u << 19)) << "bit 3 of byte 2";
    EXPECT_EQ(run.word("afterClear"), 1u << 19);
    EXPECT_EQ(run.word("romWord"), 0u);
    EXPECT_EQ(run.word("portFDirection"), 1u << 1) << "Port F clocked and written through the alias";

    // The alias of an unclocked port's register faults like the register itself.
    ASSERT_EQ(run.emu.faults().size(), 1u);
    EXPECT_EQ(run.emu.activeException(), EXC_HARDFAULT);
    EXPECT_EQ(run.emu.faultStatus().bfar, GPIO_PORTC_BASE + GPIODATA_ALL);
    EXPECT_EQ(run.emu.image().symbolAt(run.emu.faults()[0].pc), "main");
}

}  // namespace
}  // namespace sim::test
