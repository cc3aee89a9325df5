// Idle skipping test image: a loop that polls two sources, SW1 (PF4) read from Port F's page image
// and UARTFR read through its model, with a stretch of other instructions between the two reads.
// When SW1 goes down it lights the green LED and then counts in `pressedCount`, so the time of the
// press as the loop saw it shows in the LED's history and in the count. Built with TEST_FP each
// pass also adds 1.0 to S0, so the loop is never idle: `fpPasses` keeps the sum.
#include <cstdint>

#include "board/led.h"
#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"
#include "board/switches.h"

extern "C" {
std::uint32_t pressedCount;
float fpPasses;
}

int main() {
    reg::setBits(SYSCTL_BASE + RCGC1, RCGC1_UART0);
    reg::setBits(SYSCTL_BASE + RCGC2, RCGC2_GPIOF);
    while (!(reg::read(SYSCTL_BASE + PRGPIO) & RCGC2_GPIOF)) {}  // wait for Port F to be ready
    reg::setBits(GPIO_PORTF_BASE + GPIODIR, LED_GREEN);
    reg::setBits(GPIO_PORTF_BASE + GPIOPUR, SW1);
    reg::setBits(GPIO_PORTF_BASE + GPIODEN, SW1 | LED_GREEN);
    // SW1 is read early in the loop and UARTFR (receive FIFO empty, unchanging) late, 40 no-ops
    // apart, so that SW1 can change between the two reads of one pass.
    asm volatile(
#if TEST_FP
        "    vmov.f32 s1, #1.0\n"
        "    vsub.f32 s0, s1, s1\n"
#endif
        "1:  ldr   r2, [%[sw1]]\n"
        "    cbz   r2, 2f\n"
#if TEST_FP
        "    vadd.f32 s0, s0, s1\n"
#endif
        "    .rept 40\n"
        "    nop\n"
        "    .endr\n"
        "    ldr   r3, [%[fr]]\n"
        "    b     1b\n"
        "2:\n"
#if TEST_FP
        "    vstr  s0, [%[sum]]\n"
#endif
        :
        : [sw1] "r"(GPIO_PORTF_BASE + GPIODATA_MASKED(SW1)), [fr] "r"(UART0_BASE + UARTFR), [sum] "r"(&fpPasses)
        : "r2", "r3", "s0", "s1", "memory", "cc");
    reg::write(GPIO_PORTF_BASE + GPIODATA_MASKED(LED_GREEN), LED_GREEN);
    volatile std::uint32_t& count = pressedCount;
    for (;;) count = count + 1;
}
