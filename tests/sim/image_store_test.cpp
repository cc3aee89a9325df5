// Stores to a page the emulator serves from a peripheral's image: what the firmware reads back is
// what the model holds, also when one instruction stores two words and the second changes what
// the first reads.
#include "emulated_board.h"

namespace sim::test {
namespace {

TEST(ImageStores, StmOverDataAndDirReadsBackTheDrivenLevel) {
    EmulatedBoard run("gpio_image_stores");
    run.emu.runUntil(milliseconds(1));
    ASSERT_FALSE(run.emu.inFaultHandler());
    constexpr std::uint32_t kRedAndPulledUpSw1 = 0x12;  // PF1 driven high, PF4 pulled up
    EXPECT_EQ(run.board->gpio('F').levels() & kRedAndPulledUpSw1, kRedAndPulledUpSw1);
    EXPECT_EQ(run.word("readBack"), kRedAndPulledUpSw1);
    EXPECT_EQ(run.word("readLater"), kRedAndPulledUpSw1);
    EXPECT_EQ(run.board->led.colour(), 4) << "red";
}

}  // namespace
}  // namespace sim::test
