// SysTick exception entry and return. The SysTick handler records what the processor gave it
// (EXC_RETURN, IPSR, CONTROL, the frame address, the stacked PC and xPSR) and clobbers every
// register the hardware frame must restore. Main runs a loop on a stack pointer that is 4 mod 8,
// so every frame needs the alignment word, and checks after each step that r0-r3, r12, the flags,
// the IT state, SP (and, built with TEST_FP, S0 and S15) are unchanged; any change ends in an
// undefined instruction. Built with TEST_PSP the loop runs on the process stack.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/systick.h"

extern "C" {

std::uint32_t ticks;
std::uint32_t loops;
std::uint32_t lastExcReturn;
std::uint32_t lastIpsr;
std::uint32_t lastControl;
std::uint32_t lastFramePtr;
std::uint32_t lastStackedPc;
std::uint32_t lastStackedXpsr;
alignas(8) std::uint32_t processStack[64];

__attribute__((naked)) void SysTick_Handler() {
    asm volatile(
        "    ldr   r0, =ticks\n"
        "    ldr   r1, [r0]\n"
        "    adds  r1, #1\n"
        "    str   r1, [r0]\n"
        "    ldr   r0, =lastExcReturn\n"
        "    str   lr, [r0]\n"
        "    mrs   r1, ipsr\n"
        "    ldr   r0, =lastIpsr\n"
        "    str   r1, [r0]\n"
        "    mrs   r1, control\n"
        "    ldr   r0, =lastControl\n"
        "    str   r1, [r0]\n"
        "    tst   lr, #4\n"
        "    ite   eq\n"
        "    mrseq r2, msp\n"
        "    mrsne r2, psp\n"
        "    ldr   r0, =lastFramePtr\n"
        "    str   r2, [r0]\n"
        "    ldr   r1, [r2, #24]\n"
        "    ldr   r0, =lastStackedPc\n"
        "    str   r1, [r0]\n"
        "    ldr   r1, [r2, #28]\n"
        "    ldr   r0, =lastStackedXpsr\n"
        "    str   r1, [r0]\n"
        // Clobber what the frame restores: r0-r3, r12 and the flags (and S0, S15).
        "    movs  r0, #0\n"
        "    movs  r1, #0\n"
        "    movs  r2, #0\n"
        "    movs  r3, #0\n"
        "    mov   r12, r0\n"
#if TEST_FP
        "    vmov  s0, r0\n"
        "    vmov  s15, r0\n"
#endif
        "    cmp   r0, #1\n"
        "    bx    lr\n"
        "    .ltorg\n");
}

}  // extern "C"

int main() {
    // An exception every 997 cycles: a prime, so that over the run they land at every point of
    // the check loop.
    reg::write(SYSTICK_BASE + STRELOAD, 996);
    reg::write(SYSTICK_BASE + STCURRENT, 0);
#if TEST_PSP
    // Thread mode on the process stack: PSP at the top of processStack, then CONTROL.SPSEL.
    asm volatile(
        "    msr   psp, %0\n"
        "    movs  r0, #2\n"
        "    msr   control, r0\n"
        "    isb\n" ::"r"(processStack + 64)
        : "r0", "memory");
#endif
    reg::write(SYSTICK_BASE + STCTRL, STCTRL_ENABLE | STCTRL_INTEN | STCTRL_CLK_SRC);
    asm volatile(
        "    sub   sp, #4\n"  // SP = 4 mod 8
        "    movs  r0, #1\n"
        "    movs  r1, #2\n"
        "    movs  r2, #3\n"
        "    movs  r3, #4\n"
        "    mov   r12, #5\n"
        "    mov   r5, sp\n"
#if TEST_FP
        "    ldr   r7, =0x3FC00000\n"  // 1.5f
        "    vmov  s0, r7\n"
        "    vmov  s15, r7\n"
#endif
        "check_loop:\n"
        "    cmp   r0, #1\n"
        "    bne   check_failed\n"
        "    cmp   r1, #2\n"
        "    bne   check_failed\n"
        "    cmp   r2, #3\n"
        "    bne   check_failed\n"
        "    cmp   r3, #4\n"
        "    bne   check_failed\n"
        "    cmp   r12, #5\n"
        "    bne   check_failed\n"
        "    cmp   r5, sp\n"
        "    bne   check_failed\n"
        // An exception inside the IT block must come back to the rest of the block.
        "    cmp   r0, #1\n"
        "    itte  eq\n"
        "    moveq r4, #7\n"
        "    addeq r4, r4, #1\n"
        "    movne r4, #9\n"
        "    cmp   r4, #8\n"
        "    bne   check_failed\n"
#if TEST_PSP
        "    mrs   r4, control\n"
        "    cmp   r4, #2\n"
        "    bne   check_failed\n"
#endif
#if TEST_FP
        "    vmov  r4, s0\n"
        "    cmp   r4, r7\n"
        "    bne   check_failed\n"
        "    vmov  r4, s15\n"
        "    cmp   r4, r7\n"
        "    bne   check_failed\n"
#endif
        "    ldr   r4, =loops\n"
        "    ldr   r6, [r4]\n"
        "    adds  r6, #1\n"
        "    str   r6, [r4]\n"
        "    b     check_loop\n"
        "check_failed:\n"
        "    udf   #1\n"
        "    .ltorg\n" ::
            : "memory");
    for (;;) {}
}
