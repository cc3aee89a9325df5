#include "thermal/gpio_init.h"

#include "board/led.h"
#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/switches.h"

namespace {

constexpr unsigned kPortF = 5;
constexpr std::uint32_t kSwitchPins = SW1 | SW2;
constexpr std::uint32_t kDigitalPins = LED_PINS | kSwitchPins;  // PF0-PF4

}  // namespace

void GPIO_INIT() {
    reg::setBits(SYSCTL_BASE + RCGC2, RCGC2_GPIOF);
    // The port's registers may be touched only once its clock has settled.
    while ((reg::read(SYSCTL_BASE + PRGPIO) & GPIO_PORT_BIT(kPortF)) == 0) {}
    reg::write(GPIO_PORTF_BASE + GPIOLOCK, GPIO_LOCK_KEY);
    reg::setBits(GPIO_PORTF_BASE + GPIOCR, SW2);  // commit PF0 so that its pull-up and enable take effect
    reg::write(GPIO_PORTF_BASE + GPIODIR, LED_PINS);
    reg::write(GPIO_PORTF_BASE + GPIODEN, kDigitalPins);
    reg::write(GPIO_PORTF_BASE + GPIOPUR, kSwitchPins);
}
