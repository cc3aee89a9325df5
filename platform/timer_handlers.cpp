// TimerIntRegister and TimerIntUnregister: a timer's handler in the RAM vector table, in the
// chip's build only, as IntRegister is.
#include "platform/interrupt.h"
#include "platform/timer.h"

namespace {

struct TimerInterrupts {
    std::uint32_t base;
    std::uint32_t a, b;
};

constexpr TimerInterrupts kInterrupts[] = {
    {TIMER0_BASE, INT_TIMER0A, INT_TIMER0B},    {TIMER1_BASE, INT_TIMER1A, INT_TIMER1B},
    {TIMER2_BASE, INT_TIMER2A, INT_TIMER2B},    {TIMER3_BASE, INT_TIMER3A, INT_TIMER3B},
    {TIMER4_BASE, INT_TIMER4A, INT_TIMER4B},    {TIMER5_BASE, INT_TIMER5A, INT_TIMER5B},
    {WTIMER0_BASE, INT_WTIMER0A, INT_WTIMER0B}, {WTIMER1_BASE, INT_WTIMER1A, INT_WTIMER1B},
    {WTIMER2_BASE, INT_WTIMER2A, INT_WTIMER2B}, {WTIMER3_BASE, INT_WTIMER3A, INT_WTIMER3B},
    {WTIMER4_BASE, INT_WTIMER4A, INT_WTIMER4B}, {WTIMER5_BASE, INT_WTIMER5A, INT_WTIMER5B},
};

// Calls `act` with the interrupt of each half named.
template <typename Act>
void eachInterrupt(std::uint32_t base, std::uint32_t timer, Act act) {
    for (const TimerInterrupts& t : kInterrupts) {
        if (t.base != base) continue;
        if (timer & TIMER_A) act(t.a);
        if (timer & TIMER_B) act(t.b);
    }
}

}  // namespace

void TimerIntRegister(std::uint32_t base, std::uint32_t timer, void (*handler)()) {
    eachInterrupt(base, timer, [handler](std::uint32_t interrupt) {
        IntRegister(interrupt, handler);
        IntEnable(interrupt);
    });
}

void TimerIntUnregister(std::uint32_t base, std::uint32_t timer) {
    eachInterrupt(base, timer, [](std::uint32_t interrupt) {
        IntDisable(interrupt);
        IntUnregister(interrupt);
    });
}
