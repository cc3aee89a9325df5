// SSI0's interrupt line on the NVIC with the core running: the receive interrupt at half the FIFO
// and the time-out for the words left below it wake the core from WFI and run IRQ 7's handler.
// Most of a word's edges are quiet events, which do not stop the core; the core must wake for the
// others all the same, and at the same moments whether it runs the stretch in one go or in slices.
#include <gtest/gtest.h>

#include <vector>

#include "tests/core/emulated_board.h"

namespace sim::test {
namespace {

struct Outcome {
    std::uint32_t entries, timeouts;
    std::uint64_t instructions;
    bool operator==(const Outcome&) const = default;
};

TEST(SsiNvic, ReceiveAndTimeOutInterruptsBringEveryWordBack) {
    constexpr Time kRun = milliseconds(5);
    std::vector<Outcome> outcomes;
    for (const Time slice : {kRun, microseconds(20), 5 * kResetCycle}) {  // each divides kRun
        SCOPED_TRACE("slices of " + std::to_string(slice.picoseconds()) + " ps");
        EmulatedBoard run("ssi_interrupts");
        for (Time t = slice; t <= kRun; t += slice) run.emu.runUntil(t);
        ASSERT_EQ(run.word("done"), 1u) << "main still waits: " << run.word("receivedCount") << " words back";
        for (std::uint32_t n = 0; n < 6; ++n)
            EXPECT_EQ(run.emu.readWord(run.address("received") + 4 * n), 0xA0 + n) << "word " << n;
        EXPECT_EQ(run.word("entries"), 2u) << "once for four words at half the FIFO, once for the time-out";
        EXPECT_EQ(run.word("timeouts"), 1u);
        EXPECT_FALSE(run.emu.inFaultHandler());
        outcomes.push_back({run.word("entries"), run.word("timeouts"), run.emu.instructions()});
    }
    for (const Outcome& o : outcomes) EXPECT_EQ(o, outcomes.front());
}

}  // namespace
}  // namespace sim::test
