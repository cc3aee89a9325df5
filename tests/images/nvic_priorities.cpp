// Exception priorities: the order pending exceptions are taken in, preemption of a lower-priority
// handler, BASEPRI and BASEPRI_MAX, priority grouping, SVC inside a handler and tail-chaining.
// Handlers record their entry (exception number) and exit (number | 0x100) in `order`; main
// records the end of each step (0xF00 | step) and points in between (0xA00 | step). Priorities are
// set with byte stores. Last, main enables IRQ 3 and waits: the test drives that line.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/scb.h"

extern "C" {
std::uint32_t order[96];
std::uint32_t orderCount;
std::uint32_t entrySp[32];         // MSP in the handler of each exception, at its last entry
std::uint32_t basepriAfterMax[2];  // BASEPRI after BASEPRI_MAX writes of 0x60 and 0x20
std::uint32_t lineEntries;
std::uint32_t lineReady;
}

namespace {

constexpr unsigned kIrq0 = EXC_IRQ0;
constexpr std::uint32_t kExit = 0x100;
constexpr std::uint32_t kStepEnd = 0xF00;
constexpr std::uint32_t kStepPoint = 0xA00;

void (*volatile during[32])();  // one action inside the next run of each exception's handler

void note(std::uint32_t value) {
    if (orderCount < sizeof order / sizeof order[0]) order[orderCount++] = value;
}

std::uint32_t msp() {
    std::uint32_t value;
    asm volatile("mrs %0, msp" : "=r"(value));
    return value;
}

void handle(unsigned exception) {
    note(exception);
    entrySp[exception] = msp();
    if (void (*action)() = during[exception]) {
        during[exception] = nullptr;
        action();
    }
    note(kExit | exception);
}

void barrier() { asm volatile("dsb\n isb" ::: "memory"); }
void pend(unsigned irq) {
    reg::write(STIR, irq);
    barrier();
}
void enable(unsigned irq) { reg::write(NVIC_EN0 + 4 * (irq / 32), 1u << (irq % 32)); }
void setPriority(unsigned exception, std::uint8_t priority) {
    const std::uint32_t address = exception >= kIrq0 ? NVIC_PRI0 + (exception - kIrq0) : SHPR1 + (exception - 4);
    *reinterpret_cast<volatile std::uint8_t*>(address) = priority;
}
void setPrigroup(std::uint32_t group) { reg::write(AIRCR, AIRCR_VECTKEY | group << AIRCR_PRIGROUP_SHIFT); }
void setBasepri(std::uint32_t value) { asm volatile("msr basepri, %0\n isb" ::"r"(value) : "memory"); }
void raiseBasepri(std::uint32_t value) { asm volatile("msr basepri_max, %0\n isb" ::"r"(value) : "memory"); }
std::uint32_t basepri() {
    std::uint32_t value;
    asm volatile("mrs %0, basepri" : "=r"(value));
    return value;
}

}  // namespace

extern "C" {
void IRQ0_Handler() { handle(kIrq0 + 0); }
void IRQ1_Handler() { handle(kIrq0 + 1); }
void IRQ2_Handler() { handle(kIrq0 + 2); }
void IRQ3_Handler() { ++lineEntries; }
void PendSV_Handler() { handle(EXC_PENDSV); }
void SysTick_Handler() { handle(EXC_SYSTICK); }
void SVC_Handler() { handle(EXC_SVCALL); }
}

int main() {
    for (unsigned irq = 0; irq < 4; ++irq) enable(irq);

    // 1: pending while PRIMASK is set, then taken by priority, equal priorities by number.
    setPriority(kIrq0 + 0, 0x60);
    setPriority(kIrq0 + 1, 0x20);
    setPriority(kIrq0 + 2, 0x20);
    setPriority(EXC_SYSTICK, 0x40);
    setPriority(EXC_PENDSV, 0x20);
    asm volatile("cpsid i" ::: "memory");
    pend(0);
    pend(1);
    pend(2);
    reg::write(ICSR, ICSR_PENDSTSET | ICSR_PENDSVSET);
    asm volatile("cpsie i\n isb" ::: "memory");
    note(kStepEnd | 1);

    // 2: IRQ 1 preempts IRQ 0's handler; IRQ 2, now at IRQ 0's priority, waits and tail-chains.
    setPriority(kIrq0 + 2, 0x60);
    during[kIrq0 + 0] = [] {
        pend(1);
        pend(2);
    };
    pend(0);
    note(kStepEnd | 2);

    // 3: BASEPRI 0x40 lets IRQ 1 (0x20) through and holds IRQ 0 (0x60) until it is cleared;
    // BASEPRI_MAX only ever raises the priority.
    setBasepri(0x40);
    pend(1);
    pend(0);
    note(kStepPoint | 3);
    raiseBasepri(0x60);
    basepriAfterMax[0] = basepri();
    raiseBasepri(0x20);
    basepriAfterMax[1] = basepri();
    setBasepri(0);
    note(kStepEnd | 3);

    // 4: with PRIGROUP 6 only bit 7 is group priority: 0x20 does not preempt 0x60; with 4 it does.
    setPrigroup(6);
    during[kIrq0 + 0] = [] { pend(1); };
    pend(0);
    note(kStepPoint | 4);
    setPrigroup(4);
    during[kIrq0 + 0] = [] { pend(1); };
    pend(0);
    setPrigroup(0);
    note(kStepEnd | 4);

    // 5: an SVC in IRQ 0's handler, SVCall at a higher priority, runs at once.
    setPriority(EXC_SVCALL, 0x20);
    during[kIrq0 + 0] = [] { asm volatile("svc #0" ::: "memory"); };
    pend(0);
    note(kStepEnd | 5);

    lineReady = 1;
    for (;;) {}
}
