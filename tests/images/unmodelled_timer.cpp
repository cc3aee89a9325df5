// Uses Timer 0, a block of the chip that the simulator does not model: it waits for the timer's
// clock, writes GPTMCTL twice and reads GPTMCFG once, then idles.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/sysctl.h"
#include "board/regs/timer.h"

constexpr std::uint32_t kTimer0 = 1u << 0;

int main() {
    reg::write(SYSCTL_BASE + RCGCTIMER, kTimer0);
    while (!(reg::read(SYSCTL_BASE + PRTIMER) & kTimer0)) {}  // wait for Timer 0 to be ready
    reg::write(TIMER0_BASE + GPTMCTL, 0);
    (void)reg::read(TIMER0_BASE + GPTMCFG);
    reg::write(TIMER0_BASE + GPTMCTL, GPTMCTL_TAEN);
    for (;;) {}
}
