#include "examples/frequency_meter/square_wave.h"

#include "board/regs/gpio.h"
#include "board/regs/timer.h"
#include "platform/gpio.h"
#include "platform/sysctl.h"
#include "platform/timer.h"

namespace {

// In PWM mode the prescaler holds the count's bits above the timer's sixteen.
constexpr unsigned kCounterBits = 16;
constexpr std::uint32_t kCounterMask = 0xFFFF;

}  // namespace

void setUpSquareWave() {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOB);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_TIMER0);
    GPIOPinConfigure(GPIO_PB6_T0CCP0);
    GPIOPinTypeTimer(GPIO_PORTB_BASE, GPIO_PIN_6);
    TimerConfigure(TIMER0_BASE, TIMER_CFG_SPLIT_PAIR | TIMER_CFG_A_PWM);
}

void setSquareWavePeriod(std::uint32_t clocks) {
    // Counting down from `load`, the output is high until the count reaches `match`, low from
    // there to the reload: high for load - match clocks of load + 1.
    const std::uint32_t load = clocks - 1;
    const std::uint32_t match = clocks / 2;
    TimerDisable(TIMER0_BASE, TIMER_A);
    TimerPrescaleSet(TIMER0_BASE, TIMER_A, load >> kCounterBits);
    TimerLoadSet(TIMER0_BASE, TIMER_A, load & kCounterMask);
    TimerPrescaleMatchSet(TIMER0_BASE, TIMER_A, match >> kCounterBits);
    TimerMatchSet(TIMER0_BASE, TIMER_A, match & kCounterMask);
    TimerEnable(TIMER0_BASE, TIMER_A);
}
