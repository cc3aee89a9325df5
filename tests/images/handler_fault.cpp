// A fault inside the SysTick handler: HardFault preempts the handler and is entered from
// Handler mode (EXC_RETURN 0xFFFFFFF1, the stacked xPSR naming SysTick).
#include "board/reg.h"
#include "board/regs/systick.h"

extern "C" void SysTick_Handler() { asm volatile("udf #3"); }

int main() {
    reg::write(SYSTICK_BASE + STRELOAD, 999);
    reg::write(SYSTICK_BASE + STCURRENT, 0);
    reg::write(SYSTICK_BASE + STCTRL, STCTRL_ENABLE | STCTRL_INTEN | STCTRL_CLK_SRC);
    for (;;) {}
}
