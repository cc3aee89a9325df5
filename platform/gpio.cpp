#include "platform/gpio.h"

#include "board/reg.h"
#include "board/regs/gpio.h"

namespace {

constexpr std::uint32_t kPortBases[] = {GPIO_PORTA_BASE, GPIO_PORTB_BASE, GPIO_PORTC_BASE,
                                        GPIO_PORTD_BASE, GPIO_PORTE_BASE, GPIO_PORTF_BASE};
constexpr std::uint32_t kPortShift = 16;
constexpr std::uint32_t kPortMask = 0xFF;
constexpr std::uint32_t kFieldShiftShift = 8;
constexpr std::uint32_t kFieldShiftMask = 0x1C;  // 0, 4, ... 28
constexpr std::uint32_t kFunctionMask = 0xF;

}  // namespace

void GPIOPinConfigure(std::uint32_t pinConfig) {
    const std::uint32_t port = (pinConfig >> kPortShift) & kPortMask;
    if (port >= sizeof kPortBases / sizeof kPortBases[0]) return;
    const std::uint32_t shift = (pinConfig >> kFieldShiftShift) & kFieldShiftMask;
    const std::uint32_t pctl = kPortBases[port] + GPIOPCTL;
    reg::write(pctl, (reg::read(pctl) & ~(kFunctionMask << shift)) | (pinConfig & kFunctionMask) << shift);
}

namespace {

// The pins to their alternate function, digital, without pulls, open drain or not.
void alternateFunction(std::uint32_t base, std::uint8_t pins, bool openDrain) {
    reg::setBits(base + GPIOAFSEL, pins);
    if (openDrain)
        reg::setBits(base + GPIOODR, pins);
    else
        reg::clearBits(base + GPIOODR, pins);
    reg::clearBits(base + GPIOPUR, pins);
    reg::clearBits(base + GPIOPDR, pins);
    reg::setBits(base + GPIODEN, pins);
    reg::clearBits(base + GPIOAMSEL, pins);
}

}  // namespace

void GPIOPinTypeUART(std::uint32_t base, std::uint8_t pins) { alternateFunction(base, pins, false); }

void GPIOPinTypeI2C(std::uint32_t base, std::uint8_t pins) { alternateFunction(base, pins, true); }

void GPIOPinTypeI2CSCL(std::uint32_t base, std::uint8_t pins) { alternateFunction(base, pins, false); }

void GPIOPinTypeADC(std::uint32_t base, std::uint8_t pins) {
    reg::clearBits(base + GPIODIR, pins);
    reg::clearBits(base + GPIOPUR, pins);
    reg::clearBits(base + GPIOPDR, pins);
    reg::setBits(base + GPIOAFSEL, pins);
    reg::clearBits(base + GPIODEN, pins);
    reg::setBits(base + GPIOAMSEL, pins);
}

void GPIOPinTypePWM(std::uint32_t base, std::uint8_t pins) {
    reg::setBits(base + GPIOAFSEL, pins);
    reg::clearBits(base + GPIOODR, pins);
    reg::clearBits(base + GPIOPUR, pins);
    reg::clearBits(base + GPIOPDR, pins);
    reg::setBits(base + GPIODEN, pins);
    reg::clearBits(base + GPIOAMSEL, pins);
}
