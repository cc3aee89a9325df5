// timer_blink: the system clock at 80 MHz from the board's 16 MHz crystal through the PLL, and
// Timer 0A, periodic, timing out once a second: its time-out lights the red LED (PF1) and its
// match, half a period later, puts it out. The LED blinks at 1 Hz, exactly one second from rising
// edge to rising edge: the core sleeps between the interrupts, so the handler's latency is the
// same every time.
#include <cstdint>

#include "board/core.h"
#include "board/led.h"
#include "board/regs/gpio.h"
#include "board/regs/timer.h"
#include "platform/gpio.h"
#include "platform/interrupt.h"
#include "platform/sysctl.h"
#include "platform/timer.h"

namespace {

constexpr std::uint32_t kEighty = SYSCTL_SYSDIV_2_5 | SYSCTL_USE_PLL | SYSCTL_OSC_MAIN | SYSCTL_XTAL_16MHZ;
constexpr std::uint8_t kLed = LED_RED;

// Timer 0A's handler: the time-out starts a period lit, the match ends the lit half.
void timer0AHandler() {
    const std::uint32_t raised = TimerIntStatus(TIMER0_BASE, true);
    TimerIntClear(TIMER0_BASE, raised);
    if (raised & TIMER_TIMA_TIMEOUT) GPIOPinWrite(GPIO_PORTF_BASE, kLed, kLed);
    if (raised & TIMER_TIMA_MATCH) GPIOPinWrite(GPIO_PORTF_BASE, kLed, 0);
}

}  // namespace

int main() {
    SysCtlClockSet(kEighty);
    const std::uint32_t second = SysCtlClockGet();  // system clocks in one second

    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOF);
    GPIOPinTypeGPIOOutput(GPIO_PORTF_BASE, kLed);

    // Counting down from `second` - 1, the timer times out every `second` clocks; the match comes
    // half of them after each reload.
    SysCtlPeripheralEnable(SYSCTL_PERIPH_TIMER0);
    TimerConfigure(TIMER0_BASE, TIMER_CFG_PERIODIC);
    TimerLoadSet(TIMER0_BASE, TIMER_A, second - 1);
    TimerMatchSet(TIMER0_BASE, TIMER_A, second / 2);
    TimerIntRegister(TIMER0_BASE, TIMER_A, timer0AHandler);
    TimerIntEnable(TIMER0_BASE, TIMER_TIMA_TIMEOUT | TIMER_TIMA_MATCH);
    IntMasterEnable();
    TimerEnable(TIMER0_BASE, TIMER_A);
    // The handler does the rest. Asleep, the core takes each interrupt with the same latency, so
    // the LED's edges keep the timer's period to the clock.
    for (;;) core::waitForInterrupt();
}
