// Sleeps in WFI and WFE while SysTick pends its exception every millisecond (RELOAD 15999 on the
// system clock). Each phase leaves what it saw in globals:
//  1. kWfiWakes times WFI, each returning after the handler ran; STCURRENT read right after shows
//     how many cycles after the wrap the core was back in main.
//  2. WFI with PRIMASK set: it returns as soon as SysTick pends, with the handler not yet run;
//     the handler runs at CPSIE I.
//  3. WFE: the event that the handler's entry and return set lets the first one through, SEV lets
//     the next through, and the one after sleeps until the next SysTick.
//  4. WFE with SCR.SEVONPEND and PRIMASK set: SysTick pending wakes it, the handler not yet run.
//  5. YIELD, NOP and SEV are hints that change nothing.
// Then main sleeps in WFI for good, counting its wake-ups.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/scb.h"
#include "board/regs/systick.h"

constexpr unsigned kWfiWakes = 10;

extern "C" {

volatile std::uint32_t ticks;
std::uint32_t wakeCurrent[kWfiWakes];  // STCURRENT right after each WFI of phase 1 returned
std::uint32_t wfiWakes;
std::uint32_t maskedTicksAfterWfi;  // phase 2: ticks taken while asleep with PRIMASK set
std::uint32_t maskedPending;        // SysTick pending when the masked WFI returned
std::uint32_t maskedTicksAfterCpsie;
std::uint32_t wfeTicksThroughEvents;  // phase 3: ticks over the two WFE that an event lets through
std::uint32_t wfeTicksAsleep;         // ticks over the WFE after them
std::uint32_t sevOnPendTicks;         // phase 4: ticks taken while asleep
std::uint32_t sevOnPendPending;
std::uint32_t hintsDone;
std::uint32_t idleWakes;

void SysTick_Handler() { ticks = ticks + 1; }

}  // extern "C"

namespace {

bool sysTickPending() { return (reg::read(ICSR) & ICSR_PENDSTSET) != 0; }

}  // namespace

int main() {
    reg::write(SYSTICK_BASE + STRELOAD, 15999);
    reg::write(SYSTICK_BASE + STCURRENT, 0);
    reg::write(SYSTICK_BASE + STCTRL, STCTRL_ENABLE | STCTRL_INTEN | STCTRL_CLK_SRC);

    for (unsigned k = 0; k < kWfiWakes; ++k) {
        asm volatile("wfi" ::: "memory");
        wakeCurrent[k] = reg::read(SYSTICK_BASE + STCURRENT);
        ++wfiWakes;
    }

    asm volatile("cpsid i" ::: "memory");
    std::uint32_t before = ticks;
    asm volatile("wfi" ::: "memory");
    maskedTicksAfterWfi = ticks - before;
    maskedPending = sysTickPending();
    asm volatile("cpsie i" ::: "memory");
    maskedTicksAfterCpsie = ticks - before;

    before = ticks;
    asm volatile(
        "    wfe\n"  // the event from the handler's entry and return
        "    sev\n"
        "    wfe\n" ::
            : "memory");
    wfeTicksThroughEvents = ticks - before;
    asm volatile("wfe" ::: "memory");
    wfeTicksAsleep = ticks - before;

    reg::write(SCR, SCR_SEVONPEND);
    asm volatile("cpsid i" ::: "memory");
    asm volatile(
        "    sev\n"
        "    wfe\n"  // clears the event register
        "    wfe\n" ::
            : "memory");
    sevOnPendTicks = ticks - before - wfeTicksAsleep;
    sevOnPendPending = sysTickPending();
    asm volatile("cpsie i" ::: "memory");
    reg::write(SCR, 0);

    asm volatile(
        "    yield\n"
        "    nop\n"
        "    sev\n" ::
            : "memory");
    hintsDone = 1;

    for (;;) {
        asm volatile("wfi" ::: "memory");
        ++idleWakes;
    }
}
