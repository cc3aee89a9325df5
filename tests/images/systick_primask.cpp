// A SysTick exception that comes due while PRIMASK masks it stays pending and is taken as soon
// as the mask clears: right after CPSIE I, and again right after MSR PRIMASK.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/systick.h"

extern "C" {

std::uint32_t ticks;
std::uint32_t ticksWhileMasked;
std::uint32_t ticksAfterCpsie;
std::uint32_t ticksAfterMsr;

void SysTick_Handler() { ++ticks; }

}  // extern "C"

namespace {

// Long enough for the counter to wrap several times.
void waitWhileMasked() {
    for (int k = 0; k < 300; ++k) asm volatile("");
}

}  // namespace

int main() {
    asm volatile("cpsid i" ::: "memory");
    reg::write(SYSTICK_BASE + STRELOAD, 99);
    reg::write(SYSTICK_BASE + STCURRENT, 0);
    reg::write(SYSTICK_BASE + STCTRL, STCTRL_ENABLE | STCTRL_INTEN | STCTRL_CLK_SRC);
    waitWhileMasked();
    ticksWhileMasked = ticks;
    // The pending exception runs between CPSIE and the load that follows it.
    asm volatile(
        "    cpsie i\n"
        "    ldr   r0, =ticks\n"
        "    ldr   r0, [r0]\n"
        "    ldr   r1, =ticksAfterCpsie\n"
        "    str   r0, [r1]\n"
        "    cpsid i\n" ::
            : "r0", "r1", "memory");
    waitWhileMasked();
    asm volatile(
        "    movs  r0, #0\n"
        "    msr   primask, r0\n"
        "    ldr   r0, =ticks\n"
        "    ldr   r0, [r0]\n"
        "    ldr   r1, =ticksAfterMsr\n"
        "    str   r0, [r1]\n"
        "    cpsid i\n" ::
            : "r0", "r1", "memory");
    reg::write(SYSTICK_BASE + STCTRL, 0);
    for (;;) {}
}
