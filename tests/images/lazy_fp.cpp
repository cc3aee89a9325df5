// Lazy floating-point state preservation. Main holds 1.5f in S0 and fills the stack below it with
// a marker, then takes PendSV, whose handler uses no FP instruction, and SVCall, whose handler
// does. Each handler records FPCCR, FPCAR and its frame; the SVC handler also records FPCCR after
// its first FP instruction and overwrites S0. Main records S0 after each return.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/scb.h"

extern "C" {
std::uint32_t pendsvFpccr, pendsvFpcar, pendsvFrame, pendsvFpArea, pendsvControl;
std::uint32_t svcFpccr, svcFpcar, svcFrame, svcFpccrAfterFp;
std::uint32_t s0AfterPendsv, s0AfterSvc, controlInMain;
constexpr std::uint32_t kMarker = 0xA5A5A5A5;

void PendSV_Handler() {
    pendsvFpccr = reg::read(FPCCR);
    pendsvFpcar = reg::read(FPCAR);
    asm volatile("mrs %0, msp" : "=r"(pendsvFrame));
    asm volatile("mrs %0, control" : "=r"(pendsvControl));
    pendsvFpArea = *reinterpret_cast<volatile std::uint32_t*>(pendsvFpcar);
}

void SVC_Handler() {
    svcFpccr = reg::read(FPCCR);
    svcFpcar = reg::read(FPCAR);
    asm volatile("mrs %0, msp" : "=r"(svcFrame));
    asm volatile("vmov s0, %0" ::"r"(0) : "memory");  // the first FP instruction: S0-S15 stacked now
    svcFpccrAfterFp = reg::read(FPCCR);
}

void SysTick_Handler() {}
}

int main() {
    asm volatile(
        "    ldr   r0, =0x3FC00000\n"  // 1.5f: CONTROL.FPCA is set from here on
        "    vmov  s0, r0\n"
        "    mrs   r0, control\n"
        "    ldr   r1, =controlInMain\n"
        "    str   r0, [r1]\n"
        "    mov   r0, sp\n"  // the marker in the 128 bytes below SP
        "    ldr   r1, =0xA5A5A5A5\n"
        "    movs  r2, #32\n"
        "1:  str   r1, [r0, #-4]!\n"
        "    subs  r2, #1\n"
        "    bne   1b\n" ::
            : "r0", "r1", "r2", "memory");
    reg::write(ICSR, ICSR_PENDSVSET);
    asm volatile("dsb\n isb" ::: "memory");
    asm volatile("vmov %0, s0" : "=r"(s0AfterPendsv));
    asm volatile("svc #0" ::: "memory");
    asm volatile("vmov %0, s0" : "=r"(s0AfterSvc));
    for (;;) {}
}
