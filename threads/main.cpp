// threads: three threads switched round-robin by SysTick. Each owns one colour bit of the LED,
// which it toggles at its own pace, so that the LED counts through the eight colours in binary,
// and one column of the console, where it logs each toggle.
#include <cstdint>

#include "board/core.h"
#include "board/delay.h"
#include "board/led.h"
#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/regs/systick.h"
#include "inc/UART.h"
#include "inc/thread.h"

namespace {

constexpr unsigned kThreads = 3;
constexpr std::uint32_t kStackWords = 128;  // the context, the UART routines' calls and an alignment word
constexpr unsigned kColumnWidth = 10;
constexpr std::uint32_t kPortFReady = GPIO_PORT_BIT(5);  // PRGPIO R5

struct Worker {
    std::uint32_t led;  // its colour bit
    int halfPeriodMs;   // busy-wait milliseconds of its own between two toggles
};

// Red toggles twice as often as blue, blue twice as often as green.
constexpr Worker kWorkers[kThreads] = {{LED_RED, 250}, {LED_BLUE, 500}, {LED_GREEN, 1000}};

alignas(8) std::uint32_t stacks[kThreads][kStackWords];

bool consoleTaken;  // a thread is writing its line

// Test and set in one masked stretch, so that no switch comes between them. A thread that finds
// the console taken spins until the holder, in a later slice, lets it go.
void takeConsole() {
    for (;;) {
        core::maskInterrupts();
        const bool wasFree = !consoleTaken;
        consoleTaken = true;
        core::unmaskInterrupts();
        if (wasFree) return;
    }
}

void releaseConsole() {
    core::maskInterrupts();
    consoleTaken = false;
    core::unmaskInterrupts();
}

[[noreturn]] void work(unsigned column) {
    const Worker& self = kWorkers[column];
    std::uint32_t toggles = 0;
    for (;;) {
        delayMs(self.halfPeriodMs);
        ++toggles;
        const bool lit = toggles % 2 == 1;
        // The masked data address changes this thread's bit alone: no read-modify-write to race.
        reg::write(GPIO_PORTF_BASE + GPIODATA_MASKED(self.led), lit ? self.led : 0);

        takeConsole();
        for (unsigned i = 0; i < column * kColumnWidth; ++i) UART_OutChar(' ');
        UART_OutString(lit ? "on  " : "off ");
        UART_OutUDec(toggles);
        OutCRLF();
        releaseConsole();
    }
}

void setUpLed() {
    reg::setBits(SYSCTL_BASE + RCGC2, RCGC2_GPIOF);
    while (!(reg::read(SYSCTL_BASE + PRGPIO) & kPortFReady)) {}  // wait for Port F's clock
    reg::setBits(GPIO_PORTF_BASE + GPIODIR, LED_PINS);
    reg::setBits(GPIO_PORTF_BASE + GPIODEN, LED_PINS);
}

}  // namespace

// The thread functions, under plain symbol names so that a debugger finds them.
extern "C" {
void redThread() { work(0); }
void blueThread() { work(1); }
void greenThread() { work(2); }
}

int main() {
    constexpr ThreadFunction kThreadFunctions[kThreads] = {redThread, blueThread, greenThread};
    UART_Init();
    setUpLed();
    UART_OutString("threads: red, blue and green take turns of 4001 clocks");
    OutCRLF();
    UART_OutString("red       blue      green");
    OutCRLF();
    for (unsigned k = 0; k < kThreads; ++k) createThread(kThreadFunctions[k], stacks[k], kStackWords);
    reg::setBits(SYSTICK_BASE + STCTRL, STCTRL_CLK_SRC);  // SysTick from the 16 MHz system clock: 250 us turns
    startSwitcher();
}
