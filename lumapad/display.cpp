#include "lumapad/display.h"

#include <cstdint>
#include <iterator>

#include "board/delay.h"
#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "ledconsole/led_state.h"
#include "lumapad/controller_state.h"

using namespace lumapad;

namespace {

constexpr std::uint32_t kSelectPins = GPIO_PIN(4) | GPIO_PIN(5) | GPIO_PIN(6) | GPIO_PIN(7);
constexpr std::uint32_t kSegmentPins = GPIO_ALL_PINS;
constexpr std::uint32_t kDigitSelects[] = {GPIO_PIN(7), GPIO_PIN(6), GPIO_PIN(5), GPIO_PIN(4)};

// Segments lit for each digit, segment a in bit 0 to g in bit 6; the point (bit 7) stays dark.
constexpr std::uint32_t kSegmentPatterns[] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
constexpr int kDigits = 10;

constexpr int kDigitMs = 2;        // each digit's share of a refresh
constexpr int kCounterWrap = 100;  // the counter's two digits wrap here

}  // namespace

void SSD_init() {
    reg::setBits(SYSCTL_BASE + RCGC2, RCGC2_GPIOA | GPIO_PORT_BIT(1));
    reg::setBits(GPIO_PORTA_BASE + GPIODIR, kSelectPins);
    reg::setBits(GPIO_PORTB_BASE + GPIODIR, kSegmentPins);
    reg::setBits(GPIO_PORTA_BASE + GPIODEN, kSelectPins);
    reg::setBits(GPIO_PORTB_BASE + GPIODEN, kSegmentPins);
    // PA4 and PA5 leave reset with SSI0, PB2 and PB3 with I2C0 as their function, under which they
    // do not follow GPIODATA: the last two digits and segments c and d would stay dark. Only the
    // display's pins go to GPIO; PA0 and PA1 keep UART0.
    reg::clearBits(GPIO_PORTA_BASE + GPIOAFSEL, kSelectPins);
    reg::clearBits(GPIO_PORTB_BASE + GPIOAFSEL, kSegmentPins);
}

void displaySSD(int count) {
    if (count < 0 || count >= kDigits) return;
    reg::write(GPIO_PORTB_BASE + GPIODATA_ALL, kSegmentPatterns[count]);
}

void ssd() {
    if (count == kCounterWrap) count = 0;
    const int digits[] = {count / 10, count % 10, 0, color};
    for (std::size_t n = 0; n < std::size(kDigitSelects); ++n) {
        // The whole of Port A: PA0 and PA1 follow the UART under their alternate function.
        reg::write(GPIO_PORTA_BASE + GPIODATA_ALL, kDigitSelects[n]);
        displaySSD(digits[n]);
        delayMs(kDigitMs);
    }
}
