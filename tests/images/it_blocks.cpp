// IT blocks. itCount runs two blocks, once with every condition of the second failing (r0 = 0)
// and once with all of them passing (r0 = 1): each takes the same number of instructions. Then a
// load inside a block bus faults; the BusFault handler records the stacked xPSR and PC, points
// the load at a readable word and returns into the block, whose last instruction must still be
// skipped. Last, a SysTick every 1013 to 1028 cycles interrupts a loop around a block whose instructions
// use high registers and LR and change the flags its later conditions test; the handler records
// at which instruction of the block each tick came (from the stacked PC, when the stacked xPSR
// holds IT bits) and clobbers the flags; a block that went on with the wrong state ends in an
// undefined instruction.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/scb.h"
#include "board/regs/systick.h"

extern "C" {

std::uint32_t ticks;
std::uint32_t itTicks;      // ticks that came inside the loop's block
std::uint32_t itPositions;  // bit k: a tick came before the instruction k halfwords after its IT
std::uint32_t loops;
std::uint32_t faultXpsr;  // stacked by the bus fault inside a block
std::uint32_t faultPc;
std::uint32_t faultTarget = 0x55;
std::uint32_t faultResult;
std::uint32_t countResults[6];  // r1-r3 after each call of itCount

extern const std::uint16_t itLoopBlock[];  // the IT instruction of the loop
std::uint32_t itCount(std::uint32_t selector);

constexpr std::uint32_t kXpsrIt = 0x0600FC00;

// With a fixed period the ticks would lock onto one place in the loop, which takes the same
// cycles every pass: each tick sets the next period from its count, so that they drift through it.
constexpr std::uint32_t kFirstReload = 1012;
constexpr std::uint32_t kReloadSpread = 16;

void recordTick(const std::uint32_t* frame) {
    ++ticks;
    reg::write(SYSTICK_BASE + STRELOAD, kFirstReload + ticks % kReloadSpread);
    if (frame[7] & kXpsrIt) {
        ++itTicks;
        itPositions |= 1u << ((frame[6] - reinterpret_cast<std::uint32_t>(itLoopBlock)) / 2);
    }
}

__attribute__((naked)) void SysTick_Handler() {
    asm volatile(
        "    tst   lr, #4\n"
        "    ite   eq\n"
        "    mrseq r0, msp\n"
        "    mrsne r0, psp\n"
        "    push  {r4, lr}\n"
        "    bl    recordTick\n"
        "    pop   {r4, lr}\n"
        "    movs  r0, #0\n"
        "    cmp   r0, #1\n"  // flags NE: the block's conditions must come from the frame
        "    bx    lr\n");
}

__attribute__((naked)) void BusFault_Handler() {
    asm volatile(
        "    mrs   r0, msp\n"
        "    ldr   r1, [r0, #28]\n"
        "    ldr   r2, =faultXpsr\n"
        "    str   r1, [r2]\n"
        "    ldr   r1, [r0, #24]\n"
        "    ldr   r2, =faultPc\n"
        "    str   r1, [r2]\n"
        "    ldr   r1, =faultTarget\n"
        "    str   r1, [r0, #4]\n"  // the stacked r1: the load reads faultTarget when it runs again
        "    movs  r0, #0\n"
        "    cmp   r0, #1\n"
        "    bx    lr\n"
        "    .ltorg\n");
}

// r0 selects; returns after two blocks: r1-r3 show which of their instructions ran.
__attribute__((naked)) std::uint32_t itCount(std::uint32_t) {
    asm volatile(
        "    cmp   r0, #0\n"
        "    itete eq\n"
        "    moveq r1, #1\n"
        "    movne r1, #2\n"
        "    moveq r2, #3\n"
        "    movne r2, #4\n"
        "    ittt  ne\n"
        "    addne r1, r1, #10\n"
        "    addne.w r2, r2, #0x100\n"
        "    addne.w r3, r1, r2, lsl #1\n"
        "    .global itCountEnd\n"
        "itCountEnd:\n"
        "    bx    lr\n");
}

}  // extern "C"

namespace {

void callItCount(std::uint32_t selector, std::uint32_t* results) {
    std::uint32_t r1, r2, r3;
    asm volatile(
        "    movs  r3, #0\n"
        "    mov   r0, %3\n"
        "    bl    itCount\n"
        "    mov   %0, r1\n"
        "    mov   %1, r2\n"
        "    mov   %2, r3\n"
        : "=r"(r1), "=r"(r2), "=r"(r3)
        : "r"(selector)
        : "r0", "r1", "r2", "r3", "r12", "lr", "cc", "memory");
    results[0] = r1;
    results[1] = r2;
    results[2] = r3;
}

}  // namespace

int main() {
    callItCount(0, countResults);
    callItCount(1, countResults + 3);

    reg::setBits(SHCSR, SHCSR_BUSFAULTENA);
    std::uint32_t result;
    asm volatile(
        "    ldr   r1, =0x30000000\n"  // no peripheral there: the load bus faults
        "    movs  r0, #0\n"
        "    cmp   r0, #0\n"
        "    itte  eq\n"
        "    .global itFaultLoad\n"
        "itFaultLoad:\n"
        "    ldreq r3, [r1]\n"
        "    addeq r3, r3, #1\n"
        "    movne r3, #0\n"
        "    mov   %0, r3\n"
        "    b     1f\n"
        "    .ltorg\n"
        "1:\n"
        : "=r"(result)
        :
        : "r0", "r1", "r3", "cc", "memory");
    faultResult = result;

    reg::write(SYSTICK_BASE + STRELOAD, kFirstReload);
    reg::write(SYSTICK_BASE + STCURRENT, 0);
    reg::write(SYSTICK_BASE + STCTRL, STCTRL_ENABLE | STCTRL_INTEN | STCTRL_CLK_SRC);
    asm volatile(
        "    movs  r0, #1\n"
        "    movs  r1, #5\n"
        "    mov   r9, r1\n"
        "    ldr   r3, =0x11223344\n"
        "it_loop:\n"
        "    mov   lr, r0\n"
        "    cmp   r0, #1\n"
        "    .global itLoopBlock\n"
        "itLoopBlock:\n"
        "    ittee eq\n"
        "    moveq r8, r9\n"  // r8 = 5
        "    cmpeq r0, #2\n"  // the flags turn NE inside the block
        "    addne r8, lr\n"  // so this one runs: r8 = 6
        "    revne r4, r3\n"
        "    cmp   r8, #6\n"
        "    bne   it_failed\n"
        "    ldr   r5, =0x44332211\n"
        "    cmp   r4, r5\n"
        "    bne   it_failed\n"
        "    ldr   r4, =loops\n"
        "    ldr   r5, [r4]\n"
        "    adds  r5, #1\n"
        "    str   r5, [r4]\n"
        "    b     it_loop\n"
        "it_failed:\n"
        "    udf   #1\n"
        "    .ltorg\n" ::
            : "r0", "r1", "r3", "r4", "r5", "r8", "r9", "lr", "cc", "memory");
    for (;;) {}
}
