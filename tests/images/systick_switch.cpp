// Two threads switched by SysTick as a round-robin switcher does it: each thread's stack holds a
// 16-word context (r4-r11, then the hardware frame r0-r3, r12, lr, pc, xPSR), main waits on the
// main stack with PSP pointing at thread 0's frame, and the handler saves r4-r11 below PSP, loads
// the next thread's and returns to Thread mode on the process stack with 0xFFFFFFFD whatever
// EXC_RETURN it was given, PRIMASK set for the switch. A thread records on entry the registers it
// starts with, CONTROL and IPSR, then counts its passes.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/systick.h"

extern "C" {

constexpr unsigned kThreads = 2;
constexpr unsigned kStackWords = 64;
constexpr unsigned kContextWords = 16;
constexpr std::uint32_t kThumbState = 0x01000000;

struct Entry {
    std::uint32_t r4to11[8];
    std::uint32_t r0to3[4];
    std::uint32_t r12;
    std::uint32_t lr;
    std::uint32_t control;
    std::uint32_t ipsr;
    std::uint32_t sp;
};

alignas(8) std::uint32_t threadStacks[kThreads][kStackWords];
std::uint32_t* threadSp[kThreads];
std::uint32_t threadIndex;
std::uint32_t switches;
std::uint32_t passes[kThreads];
Entry entries[kThreads];
std::uint32_t handlerPrimask;

[[noreturn]] void runThread(unsigned k, const std::uint32_t* pushed, std::uint32_t sp) {
    Entry& e = entries[k];
    for (unsigned i = 0; i < 8; ++i) e.r4to11[i] = pushed[i];
    for (unsigned i = 0; i < 4; ++i) e.r0to3[i] = pushed[8 + i];
    e.r12 = pushed[12];
    e.lr = pushed[13];
    asm volatile("mrs %0, control" : "=r"(e.control));
    asm volatile("mrs %0, ipsr" : "=r"(e.ipsr));
    e.sp = sp;
    asm volatile("" ::: "memory");  // all of it stored before the loop that never ends
    volatile std::uint32_t& count = passes[k];
    for (;;) count = count + 1;
}

// Entry points: push what the thread starts with, then record it and the SP it started on.
__attribute__((naked)) void threadA() {
    asm volatile(
        "    push.w {r0-r3, r12, lr}\n"
        "    push.w {r4-r11}\n"
        "    movs   r0, #0\n"
        "    mov    r1, sp\n"
        "    add    r2, sp, #56\n"
        "    b      runThread\n");
}

__attribute__((naked)) void threadB() {
    asm volatile(
        "    push.w {r0-r3, r12, lr}\n"
        "    push.w {r4-r11}\n"
        "    movs   r0, #1\n"
        "    mov    r1, sp\n"
        "    add    r2, sp, #56\n"
        "    b      runThread\n");
}

__attribute__((naked)) void SysTick_Handler() {
    asm volatile(
        "    cpsid  i\n"
        "    mrs    r0, primask\n"
        "    ldr    r1, =handlerPrimask\n"
        "    str    r0, [r1]\n"
        "    mrs    r0, psp\n"
        "    subs   r0, #32\n"
        "    stm    r0, {r4-r11}\n"
        "    ldr    r1, =threadIndex\n"
        "    ldr    r2, [r1]\n"
        "    ldr    r3, =threadSp\n"
        "    str    r0, [r3, r2, lsl #2]\n"
        "    adds   r2, #1\n"
        "    cmp    r2, #2\n"  // kThreads
        "    it     hs\n"
        "    movhs  r2, #0\n"
        "    str    r2, [r1]\n"
        "    ldr    r0, [r3, r2, lsl #2]\n"
        "    ldm    r0, {r4-r11}\n"
        "    adds   r0, #32\n"
        "    msr    psp, r0\n"
        "    ldr    r1, =switches\n"
        "    ldr    r2, [r1]\n"
        "    adds   r2, #1\n"
        "    str    r2, [r1]\n"
        "    ldr    lr, =0xFFFFFFFD\n"
        "    cpsie  i\n"
        "    bx     lr\n"
        "    .ltorg\n");
}

}  // extern "C"

int main() {
    using Thread = void (*)();
    const Thread functions[kThreads] = {threadA, threadB};
    for (unsigned k = 0; k < kThreads; ++k) {
        std::uint32_t* context = threadStacks[k] + kStackWords - kContextWords;
        for (unsigned i = 0; i < 8; ++i) context[i] = 14 - i;     // r4-r11: 14 down to 7
        for (unsigned i = 0; i < 6; ++i) context[8 + i] = 6 - i;  // r0-r3, r12, lr: 6 down to 1
        context[14] = reinterpret_cast<std::uint32_t>(functions[k]);
        context[15] = kThumbState;
        threadSp[k] = context;
    }
    reg::write(SYSTICK_BASE + STRELOAD, 3999);
    reg::write(SYSTICK_BASE + STCURRENT, 0);
    asm volatile("msr psp, %0" ::"r"(threadSp[0] + 8) : "memory");
    reg::write(SYSTICK_BASE + STCTRL, STCTRL_ENABLE | STCTRL_INTEN | STCTRL_CLK_SRC);
    for (;;) {}
}
