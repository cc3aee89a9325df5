// An enabled SysTick interrupt with the board's vector table, which routes it to
// IntDefaultHandler: the processor ends up looping there.
#include "board/reg.h"
#include "board/regs/systick.h"

int main() {
    reg::write(SYSTICK_BASE + STRELOAD, 999);
    reg::write(SYSTICK_BASE + STCURRENT, 0);
    reg::write(SYSTICK_BASE + STCTRL, STCTRL_ENABLE | STCTRL_INTEN | STCTRL_CLK_SRC);
    for (;;) {}
}
