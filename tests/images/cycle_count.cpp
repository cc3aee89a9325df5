// The common way to time code with the DWT's cycle counter: DEMCR.TRCENA on, CYCCNT cleared,
// CYCCNTENA set, then CYCCNT read before and after the code timed. Each round times a
// SysCtlDelay and leaves what it measured in `measured`; `ctrlAtReset` holds what DWT_CTRL read
// before anything was enabled, `comparatorReadBack` what comparator 0 holds once written. The two
// reads are functions of their own with the same code, so that a test can stop at each.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/dwt.h"
#include "board/regs/scb.h"
#include "platform/sysctl.h"

namespace {

constexpr std::uint32_t kDelayCount = 1000;
constexpr std::uint32_t kWatchedAddress = 0x20000100;

}  // namespace

extern "C" {
[[gnu::noipa]] std::uint32_t cycleCountAtStart() { return reg::read(DWT_BASE + DWT_CYCCNT); }
[[gnu::noipa]] std::uint32_t cycleCountAtEnd() { return reg::read(DWT_BASE + DWT_CYCCNT); }

volatile std::uint32_t ctrlAtReset;
volatile std::uint32_t comparatorReadBack;
volatile std::uint32_t measured;
volatile std::uint32_t rounds;
}

int main() {
    ctrlAtReset = reg::read(DWT_BASE + DWT_CTRL);
    reg::write(DWT_BASE + DWT_COMP0, kWatchedAddress);
    comparatorReadBack = reg::read(DWT_BASE + DWT_COMP0);

    reg::setBits(DEMCR, DEMCR_TRCENA);
    reg::write(DWT_BASE + DWT_CYCCNT, 0);
    reg::setBits(DWT_BASE + DWT_CTRL, DWT_CTRL_CYCCNTENA);
    for (;;) {
        const std::uint32_t start = cycleCountAtStart();
        SysCtlDelay(kDelayCount);
        measured = cycleCountAtEnd() - start;
        rounds = rounds + 1;
    }
}
