// Stores to a GPIO port's page, which the emulator serves from the port's image: each store goes
// to the model and the image must read what the model holds afterwards. One STM writes Port F's
// GPIODATA and GPIODIR at once, so that the second word (PF1 becomes an output, driving the 1 the
// first word latched) changes what the first word reads; `readBack` keeps what GPIODATA read
// right after, `readLater` what it read once more instructions had run.
#include <cstdint>

#include "board/led.h"
#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/switches.h"

extern "C" {
std::uint32_t readBack;
std::uint32_t readLater;
}

int main() {
    reg::setBits(SYSCTL_BASE + RCGC2, RCGC2_GPIOF);
    while (!(reg::read(SYSCTL_BASE + PRGPIO) & RCGC2_GPIOF)) {}  // wait for Port F to be ready
    reg::setBits(GPIO_PORTF_BASE + GPIOPUR, SW1);
    reg::setBits(GPIO_PORTF_BASE + GPIODEN, SW1 | LED_RED);
    static_assert(GPIODIR == GPIODATA_ALL + 4, "one STM writes both registers");
    asm volatile(
        "    mov   r0, %[red]\n"  // GPIODATA
        "    mov   r1, %[red]\n"  // GPIODIR
        "    stm   %[base], {r0, r1}\n"
        "    ldr   r0, [%[base]]\n"
        "    str   r0, [%[out]]\n"
        :
        : [red] "r"(LED_RED), [base] "r"(GPIO_PORTF_BASE + GPIODATA_ALL), [out] "r"(&readBack)
        : "r0", "r1", "memory");
    readLater = reg::read(GPIO_PORTF_BASE + GPIODATA_ALL);
    for (;;) {}
}
