// The switch itself, in assembly: the SysTick handler must push nothing on the main stack and
// change only r0-r11 and lr, which no compiler-generated entry or exit code would guarantee.
// Chip build only: the host has no exception to enter it.
#include <cstddef>
#include <cstdint>

#include "board/regs/core.h"
#include "inc/thread.h"

// The assembly reaches an entry's saved stack pointer at this offset, and steps through the table
// by TCB_Size, which starts as the size of an entry.
static_assert(offsetof(ThreadControlBlock, ThreadStack) == 0);
static_assert(offsetof(ThreadControlBlock, ThreadFn) == 4);
static_assert(offsetof(ThreadControlBlock, Attributes) == 8);
static_assert(sizeof(ThreadControlBlock) == 12);
// r4-r11 go below the hardware frame, so a saved context is the 16 words createThread builds.
static_assert(kThreadContextWords == 8 + 8);

extern "C" __attribute__((naked)) void SysTick_Handler() {
    asm volatile(
        // No other interrupt comes in while a switch is half done.
        "    cpsid  i\n"
        // Threads[ThreadIndex].ThreadStack = PSP - 32, with r4-r11 stored there.
        "    mrs    r0, psp\n"
        "    stmdb  r0!, {r4-r11}\n"
        "    movw   r1, #:lower16:%c[index]\n"
        "    movt   r1, #:upper16:%c[index]\n"
        "    ldr    r2, [r1]\n"
        "    movw   r3, #:lower16:%c[size]\n"
        "    movt   r3, #:upper16:%c[size]\n"
        "    ldr    r3, [r3]\n"
        "    movw   r4, #:lower16:%c[threads]\n"
        "    movt   r4, #:upper16:%c[threads]\n"
        "    mla    r5, r2, r3, r4\n"
        "    str    r0, [r5, %[stack]]\n"
        // if (++ThreadIndex >= ThreadCount) ThreadIndex = 0; without a branch or a skipped
        // instruction, so every switch runs the same instructions: r6 = carry ? 0 : ~0.
        "    movw   r5, #:lower16:%c[count]\n"
        "    movt   r5, #:upper16:%c[count]\n"
        "    ldr    r5, [r5]\n"
        "    adds   r2, #1\n"
        "    cmp    r2, r5\n"
        "    sbc    r6, r6, r6\n"
        "    and    r2, r2, r6\n"
        "    str    r2, [r1]\n"
        // S = Threads[ThreadIndex].ThreadStack; r4-r11 = S[0..7]; PSP = S + 32.
        "    mla    r5, r2, r3, r4\n"
        "    ldr    r0, [r5, %[stack]]\n"
        "    ldmia  r0!, {r4-r11}\n"
        "    msr    psp, r0\n"
        // Return to Thread mode on the process stack, unstacking a basic frame.
        "    mvn    lr, %[not_exc_return]\n"
        "    cpsie  i\n"
        "    bx     lr\n"
        :
        : [index] "i"(&ThreadIndex), [count] "i"(&ThreadCount), [size] "i"(&TCB_Size), [threads] "i"(Threads),
          [stack] "i"(offsetof(ThreadControlBlock, ThreadStack)), [not_exc_return] "i"(~EXC_RETURN_THREAD_PSP));
}
