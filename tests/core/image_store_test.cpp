// Stores to a page the emulator serves from a peripheral's image: what the firmware reads back is
// what the model holds, also when one instruction stores two words and the second changes what
// the first reads.
#include "board/regs/gpio.h"
#include "tests/core/emulated_board.h"

namespace sim::test {
namespace {

TEST(ImageStores, StmOverDataAndDirReadsBackTheDrivenLevel) {
    // In one run, and in runs of a cycle each, so that a run also ends right after each store.
    for (const Time step : {milliseconds(1), kResetCycle}) {
        SCOPED_TRACE("runs of " + std::to_string(step / kResetCycle) + " cycles");
        EmulatedBoard run("gpio_image_stores");
        GpioPort& portF = run.board->gpio('F');
        while (run.emu.now() < milliseconds(1)) {
            run.emu.runUntil(std::min(milliseconds(1), run.emu.now() + step));
            // Between runs the image is the model's again, whatever the last store left in it.
            ASSERT_EQ(portF.readImage()[GPIODATA_ALL / 4], portF.levels()) << "at " << run.emu.now();
        }
        ASSERT_FALSE(run.emu.inFaultHandler());
        constexpr std::uint32_t kRedAndPulledUpSw1 = 0x12;  // PF1 driven high, PF4 pulled up
        EXPECT_EQ(portF.levels() & kRedAndPulledUpSw1, kRedAndPulledUpSw1);
        EXPECT_EQ(run.word("readBack"), kRedAndPulledUpSw1);
        EXPECT_EQ(run.word("readLater"), kRedAndPulledUpSw1);
        EXPECT_EQ(run.board->device<RgbLed>("RGB LED").colour(), 4) << "red";
    }
}

}  // namespace
}  // namespace sim::test
