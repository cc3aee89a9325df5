/*
 * Configures the pins of ports A to F, one routine per port. Each routine turns on the port's
 * clock first, since the port's registers cannot be used without it. Where alternate functions are
 * cleared, that happens before the pins are enabled as digital. The routines for A and B keep the
 * alternate functions of pins 0 and 1.
 */
#include "lumapad/GPIO.h"

#include <cstdint>

#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"

namespace {

// The value is the port's bit position for GPIO_PORT_BIT, so the order must stay: kPortA is 0 and
// kPortF is 5.
enum Port : unsigned { kPortA, kPortB, kPortC, kPortD, kPortE, kPortF };

constexpr std::uint32_t kHighSix = 0xFC;               // pins 2-7
constexpr std::uint32_t kHighFour = 0xF0;              // pins 4-7
constexpr std::uint32_t kLowTwo = 0x03;                // pins 0-1
constexpr std::uint32_t kLowFour = 0x0F;               // pins 0-3
constexpr std::uint32_t kLowFive = 0x1F;               // pins 0-4
constexpr std::uint32_t kPinsPctlLowTwo = 0x000000FF;  // GPIOPCTL fields of pins 0 and 1
constexpr std::uint32_t kLedOutputs = 0x0E;            // PF1-PF3
constexpr std::uint32_t kSwitchPullUps = 0x11;         // PF0 and PF4
constexpr std::uint32_t kCommitAll = 0xFFFFFFFF;

// Both gating registers of a port, each set by read-modify-write.
void clockPort(unsigned port) {
    // The other ports' clock bits survive, so setting up one port does not stop another.
    reg::setBits(SYSCTL_BASE + RCGC2, GPIO_PORT_BIT(port));
    reg::setBits(SYSCTL_BASE + RCGCGPIO, GPIO_PORT_BIT(port));
}

void awaitReady(unsigned port) {
    // There is no timeout: for a port whose clock was never turned on, the ready bit stays clear
    // and this does not return.
    while ((reg::read(SYSCTL_BASE + PRGPIO) & GPIO_PORT_BIT(port)) == 0) {}  // wait for the port's clock
}

// mask names the bits that survive, not those to clear: with 0x03, pins 2-7 lose their setting.
void keepBits(std::uint32_t address, std::uint32_t mask) { reg::write(address, reg::read(address) & mask); }

}  // namespace

void GPIOA_INIT() {
    clockPort(kPortA);
    awaitReady(kPortA);
    reg::setBits(GPIO_PORTA_BASE + GPIODIR, kHighSix);
    // PA2-PA5 leave reset with SSI0 as their function, and a pin under its alternate function does
    // not follow GPIODATA: they become outputs only once it is cleared. PA0 and PA1 keep UART0.
    keepBits(GPIO_PORTA_BASE + GPIOAFSEL, kLowTwo);
    // Each pin has a four-bit field here, so keeping pins 0 and 1 takes 0xFF, not 0x03.
    keepBits(GPIO_PORTA_BASE + GPIOPCTL, kPinsPctlLowTwo);
    reg::setBits(GPIO_PORTA_BASE + GPIODEN, kHighSix);
}

void GPIOB_INIT() {
    clockPort(kPortB);
    awaitReady(kPortB);
    reg::setBits(GPIO_PORTB_BASE + GPIODIR, kHighSix);
    keepBits(GPIO_PORTB_BASE + GPIOAFSEL, kLowTwo);
    reg::write(GPIO_PORTB_BASE + GPIOAMSEL, 0);
    keepBits(GPIO_PORTB_BASE + GPIOPCTL, kPinsPctlLowTwo);
    reg::setBits(GPIO_PORTB_BASE + GPIODEN, kHighSix);
}

void GPIOC_INIT() {
    clockPort(kPortC);
    // Changing only the high four bits leaves PC0-PC3, the debug port's pins on this
    // microcontroller, as they are.
    reg::clearBits(GPIO_PORTC_BASE + GPIODIR, kHighFour);
    reg::setBits(GPIO_PORTC_BASE + GPIOODR, kHighFour);
    reg::setBits(GPIO_PORTC_BASE + GPIODEN, kHighFour);
    reg::setBits(GPIO_PORTC_BASE + GPIOPUR, kHighFour);
}

void GPIOD_INIT() {
    reg::setBits(SYSCTL_BASE + RCGC2, GPIO_PORT_BIT(kPortD));
    reg::setBits(GPIO_PORTD_BASE + GPIODIR, GPIO_ALL_PINS);
    reg::write(GPIO_PORTD_BASE + GPIOAFSEL, 0);
    reg::write(GPIO_PORTD_BASE + GPIOAMSEL, 0);
    reg::write(GPIO_PORTD_BASE + GPIOPCTL, 0);
    reg::setBits(GPIO_PORTD_BASE + GPIODEN, GPIO_ALL_PINS);
}

void GPIOE_INIT() {
    clockPort(kPortE);
    reg::setBits(GPIO_PORTE_BASE + GPIODIR, kLowFour);
    reg::setBits(GPIO_PORTE_BASE + GPIODEN, kLowFour);
    reg::write(GPIO_PORTE_BASE + GPIODATA_ALL, 0);
}

void GPIOF_INIT() {
    clockPort(kPortF);
    reg::write(GPIO_PORTF_BASE + GPIODIR, kLedOutputs);
    // PF0 is locked on this microcontroller: GPIOCR takes the commit only after the key, and the
    // function, pull-up and enable writes below reach PF0 only after the commit.
    reg::write(GPIO_PORTF_BASE + GPIOLOCK, GPIO_LOCK_KEY);
    reg::write(GPIO_PORTF_BASE + GPIOCR, kCommitAll);
    reg::write(GPIO_PORTF_BASE + GPIOAFSEL, 0);
    reg::write(GPIO_PORTF_BASE + GPIOAMSEL, 0);
    reg::write(GPIO_PORTF_BASE + GPIOPCTL, 0);
    reg::setBits(GPIO_PORTF_BASE + GPIOPUR, kSwitchPullUps);
    reg::setBits(GPIO_PORTF_BASE + GPIODEN, kLowFive);
}

void GPIOPortA_Handler() {}
void GPIOPortB_Handler() {}
void GPIOPortC_Handler() {}
void GPIOPortF_Handler() {}
