// Board-file parts test image, for a board with a button on PE4 (high while pressed: to the
// supply, with a pull-down resistor on its line), an LED on PB5 (lit while high), a piezo buzzer
// on PB6 and an LED on PB7 (lit while low). Paced by SysTick at 4 kHz from the 16 MHz reset clock:
// while the button is up the PB5 LED is dimmed to a quarter by a 1 kHz PWM, the buzzer is quiet
// and the PB7 LED is dark; while it is held the PB5 LED is fully lit, the buzzer sounds 500 Hz
// and the PB7 LED is lit.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/regs/systick.h"

namespace {

constexpr std::uint32_t kPortB = GPIO_PORT_BIT(1);
constexpr std::uint32_t kPortE = GPIO_PORT_BIT(4);
constexpr std::uint32_t kButton = GPIO_PIN(4);  // PE4
constexpr std::uint32_t kDimmed = GPIO_PIN(5);  // PB5
constexpr std::uint32_t kBuzzer = GPIO_PIN(6);  // PB6
constexpr std::uint32_t kLitLow = GPIO_PIN(7);  // PB7
constexpr std::uint32_t kOutputs = kDimmed | kBuzzer | kLitLow;

constexpr std::uint32_t kTickCycles = 4000;  // 250 us at 16 MHz
constexpr unsigned kPwmTicks = 4;            // a 1 ms PWM period, lit for its first tick
constexpr unsigned kToneTicks = 4;           // the buzzer's line toggles every 1 ms: 500 Hz

}  // namespace

int main() {
    reg::setBits(SYSCTL_BASE + RCGCGPIO, kPortB | kPortE);
    while ((reg::read(SYSCTL_BASE + PRGPIO) & (kPortB | kPortE)) != (kPortB | kPortE)) {}
    reg::setBits(GPIO_PORTB_BASE + GPIODIR, kOutputs);
    reg::setBits(GPIO_PORTB_BASE + GPIODEN, kOutputs);
    reg::write(GPIO_PORTB_BASE + GPIODATA_MASKED(kLitLow), kLitLow);  // dark
    reg::setBits(GPIO_PORTE_BASE + GPIODEN, kButton);

    reg::write(SYSTICK_BASE + STRELOAD, kTickCycles - 1);
    reg::write(SYSTICK_BASE + STCURRENT, 0);
    reg::write(SYSTICK_BASE + STCTRL, STCTRL_ENABLE | STCTRL_CLK_SRC);
    std::uint32_t tone = 0;
    for (unsigned tick = 0;; ++tick) {
        while (!(reg::read(SYSTICK_BASE + STCTRL) & STCTRL_COUNT)) {}
        const bool held = reg::read(GPIO_PORTE_BASE + GPIODATA_MASKED(kButton)) != 0;
        if (held && tick % kToneTicks == 0) tone ^= kBuzzer;
        const std::uint32_t dimmed = held || tick % kPwmTicks == 0 ? kDimmed : 0;
        reg::write(GPIO_PORTB_BASE + GPIODATA_MASKED(kOutputs), dimmed | (held ? tone : 0) | (held ? 0 : kLitLow));
    }
}
