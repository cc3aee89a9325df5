// An exception return into a frame whose stacked xPSR lacks the Thumb bit: the SVC handler clears
// it, and the first instruction after the return faults (INVSTATE, escalated to HardFault).
#include <cstdint>

extern "C" {
std::uint32_t returnAddress;  // the stacked PC the SVC handler found

__attribute__((naked)) void SVC_Handler() {
    asm volatile(
        "    ldr   r1, [sp, #24]\n"
        "    ldr   r0, =returnAddress\n"
        "    str   r1, [r0]\n"
        "    ldr   r1, [sp, #28]\n"
        "    bic   r1, r1, #0x01000000\n"
        "    str   r1, [sp, #28]\n"
        "    bx    lr\n"
        "    .ltorg\n");
}

void SysTick_Handler() {}
}

int main() {
    asm volatile("svc #0" ::: "memory");
    for (;;) {}
}
