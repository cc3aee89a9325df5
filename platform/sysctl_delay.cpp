#include "platform/sysctl.h"

// A subtract and a taken branch: three clocks a pass on the Cortex-M4.
__attribute__((naked)) void SysCtlDelay(std::uint32_t /*count*/) {
    asm volatile(
        "    cbz  r0, 2f\n"
        "1:  subs r0, #1\n"
        "    bne  1b\n"
        "2:  bx   lr\n");
}
