// sample: the two switches drive the RGB LED with no console. SW1 steps the colour through the
// seven lit codes, SW2 halves the blink half-period, wrapping from the fastest back to the slowest.
#include <cstdint>

#include "board/delay.h"
#include "board/led.h"
#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/switches.h"

namespace {

constexpr std::uint32_t kPortFData = GPIO_PORTF_BASE + GPIODATA_ALL;

constexpr int kPressWaitMs = 100;         // wait after a press is seen, before polling for its release
constexpr int kPollsPerWaitStep = 530;    // switch polls in one delayM wait step
constexpr int kSlowestDelay = 1000;       // the half-period after reset, and where SW2 wraps to
constexpr int kLastBlinkingHalving = 15;  // halving 31 gives this; it becomes 0, a steady light

}  // namespace

int i = COLOUR_OFF;         // colour code; 0 only until SW1 is first released
int delay = kSlowestDelay;  // half of a blink cycle, in delayM wait steps

namespace {

void setUpPortF() {
    reg::setBits(SYSCTL_BASE + RCGC2, RCGC2_GPIOF);
    reg::write(SYSCTL_BASE + RCGCGPIO, RCGCGPIO_R5);
    reg::write(GPIO_PORTF_BASE + GPIOLOCK, GPIO_LOCK_KEY);
    reg::write(GPIO_PORTF_BASE + GPIOCR, SW2);  // commit PF0 so that its pull-up and enable take effect
    reg::write(GPIO_PORTF_BASE + GPIODIR, LED_PINS);
    reg::write(GPIO_PORTF_BASE + GPIODEN, GPIO_ALL_PINS);
    reg::write(GPIO_PORTF_BASE + GPIOPUR, SW1 | SW2);
}

bool down(std::uint32_t sw) { return switchDown(reg::read(kPortFData), sw); }

// Waits out a press: the settling wait, then until the switch is released.
void awaitRelease(std::uint32_t sw) {
    delayMs(kPressWaitMs);
    while (down(sw)) {}
}

}  // namespace

// Runs n wait steps; a step ends after kPollsPerWaitStep polls or at the first poll that finds a
// switch down. A poll always reads Port F twice, first for SW1, then for SW2.
void delayM(int n) {
    for (int step = 0; step < n; ++step) {
        for (int poll = 0; poll < kPollsPerWaitStep; ++poll) {
            const bool sw1Down = down(SW1);
            const bool sw2Down = down(SW2);
            if (sw1Down || sw2Down) {
                break;
            }
        }
    }
}

int main() {
    setUpPortF();
    for (;;) {
        if (down(SW1)) {
            awaitRelease(SW1);
            i = i % COLOUR_WHITE + 1;
        }
        if (down(SW2)) {
            awaitRelease(SW2);
            delay /= 2;
            if (delay == kLastBlinkingHalving) {
                delay = 0;
            } else if (delay == 0) {
                delay = kSlowestDelay;
            }
        }
        if (i != COLOUR_OFF) {
            reg::write(kPortFData, ledPattern(i));
            delayM(delay);
            reg::write(kPortFData, 0);
            delayM(delay);
        }
    }
}
