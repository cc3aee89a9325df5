// Uses QEI0, a block of the chip that the simulator does not model: it waits for the block's
// clock, writes QEIMAXPOS twice and reads QEICTL once, then idles.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/qei.h"
#include "board/regs/sysctl.h"

constexpr std::uint32_t kQei0 = 1u << 0;
constexpr std::uint32_t kMaximumPosition = 1000;

int main() {
    reg::write(SYSCTL_BASE + RCGCQEI, kQei0);
    while (!(reg::read(SYSCTL_BASE + PRQEI) & kQei0)) {}  // wait for QEI0 to be ready
    reg::write(QEI0_BASE + QEIMAXPOS, 0);
    (void)reg::read(QEI0_BASE + QEICTL);
    reg::write(QEI0_BASE + QEIMAXPOS, kMaximumPosition);
    for (;;) {}
}
