// Idle skipping test image: polling loops that make several model accesses per pass, one loop
// per `loopKind`, which the test sets once main has started. Some are idle until the next clock
// event (the same accesses with the same values every pass, stores of what is already there),
// some change something every pass (a counter in SRAM, an LED pin, a read that follows the
// clock). `passes` counts what the loops that change memory count.
#include <cstdint>

#include "board/led.h"
#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/regs/systick.h"
#include "board/regs/uart.h"
#include "board/switches.h"

extern "C" {
volatile std::uint32_t loopKind;
volatile std::uint32_t passes;
volatile std::uint32_t mirror;
}

namespace {

enum LoopKind : std::uint32_t {
    kSeveralAccesses = 1,  // UARTFR, an LED write of the value the LEDs have, SW1, a call
    kTwoPlaces,            // UARTFR read at two places of the pass
    kSixSites,             // more access sites than the emulator follows at once
    kSilentStores,         // UARTFR, and a word stored with the value it holds
    kChangingStore,        // UARTFR, and a counter in SRAM
    kTogglingPin,          // UARTFR, and the red LED toggled through its pin's level
    kClockRead,            // UARTFR, and SysTick's current value (the clock's, between events)
    kCountFlag,            // STCTRL polled until COUNT, the wraps counted
};

// A SysTick wrap every kSysTickPeriod cycles, without an interrupt.
constexpr std::uint32_t kSysTickPeriod = 1000;
constexpr std::uint32_t kMirrorValue = 0x5A5A5A5A;

bool charWaiting() { return !(reg::read(UART0_BASE + UARTFR) & UARTFR_RXFE); }

[[gnu::noinline]] void setLeds(std::uint32_t leds) { reg::write(GPIO_PORTF_BASE + GPIODATA_MASKED(LED_PINS), leds); }

[[gnu::noinline]] bool sw1Down() { return !(reg::read(GPIO_PORTF_BASE + GPIODATA_MASKED(SW1)) & SW1); }

[[noreturn]] void severalAccesses() {
    for (;;) {
        if (charWaiting()) continue;
        setLeds(0);
        if (sw1Down()) continue;
    }
}

[[noreturn]] void twoPlaces() {
    for (;;) {
        if (charWaiting()) continue;
        setLeds(0);
        if (!(reg::read(UART0_BASE + UARTFR) & UARTFR_RXFE)) continue;
    }
}

[[noreturn]] void sixSites() {
    for (;;) {
        if (charWaiting()) continue;
        (void)reg::read(UART0_BASE + UARTCTL);
        (void)reg::read(UART0_BASE + UARTIM);
        (void)reg::read(UART0_BASE + UARTIBRD);
        (void)reg::read(GPIO_PORTF_BASE + GPIODIR);
        setLeds(0);
    }
}

[[noreturn]] void silentStores() {
    for (;;) {
        if (charWaiting()) continue;
        mirror = kMirrorValue;
    }
}

[[noreturn]] void changingStore() {
    for (;;) {
        if (charWaiting()) continue;
        passes = passes + 1;
    }
}

// The two loops below leave every register as it was at the end of each pass, so that only
// the pin or the value read differs from one pass to the next.
[[noreturn]] void togglingPin() {
    asm volatile(
        "1:  ldr   r2, [%[fr]]\n"
        "    ldr   r3, [%[red]]\n"
        "    eor   r3, r3, %[bit]\n"
        "    str   r3, [%[red]]\n"
        "    movs  r2, #0\n"
        "    movs  r3, #0\n"
        "    b     1b\n"
        :
        : [fr] "r"(UART0_BASE + UARTFR), [red] "r"(GPIO_PORTF_BASE + GPIODATA_MASKED(LED_RED)), [bit] "I"(LED_RED)
        : "r2", "r3", "memory", "cc");
    __builtin_unreachable();
}

[[noreturn]] void clockRead() {
    asm volatile(
        "1:  ldr   r2, [%[fr]]\n"
        "    ldr   r3, [%[current]]\n"
        "    movs  r2, #0\n"
        "    movs  r3, #0\n"
        "    b     1b\n"
        :
        : [fr] "r"(UART0_BASE + UARTFR), [current] "r"(SYSTICK_BASE + STCURRENT)
        : "r2", "r3", "memory", "cc");
    __builtin_unreachable();
}

[[noreturn]] void countFlag() {
    for (;;) {
        while (!(reg::read(SYSTICK_BASE + STCTRL) & STCTRL_COUNT)) {}
        passes = passes + 1;
    }
}

}  // namespace

int main() {
    reg::setBits(SYSCTL_BASE + RCGC1, RCGC1_UART0);
    reg::setBits(SYSCTL_BASE + RCGC2, RCGC2_GPIOF);
    while (!(reg::read(SYSCTL_BASE + PRGPIO) & RCGC2_GPIOF)) {}  // wait for Port F to be ready
    reg::setBits(GPIO_PORTF_BASE + GPIODIR, LED_PINS);
    reg::setBits(GPIO_PORTF_BASE + GPIOPUR, SW1);
    reg::setBits(GPIO_PORTF_BASE + GPIODEN, SW1 | LED_PINS);
    reg::write(SYSTICK_BASE + STRELOAD, kSysTickPeriod - 1);
    reg::write(SYSTICK_BASE + STCTRL, STCTRL_ENABLE | STCTRL_CLK_SRC);
    mirror = kMirrorValue;
    switch (loopKind) {
    case kSeveralAccesses: severalAccesses();
    case kTwoPlaces: twoPlaces();
    case kSixSites: sixSites();
    case kSilentStores: silentStores();
    case kChangingStore: changingStore();
    case kTogglingPin: togglingPin();
    case kClockRead: clockRead();
    case kCountFlag: countFlag();
    default:
        for (;;) {}
    }
}
