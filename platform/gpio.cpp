/*
 * Sets up and accesses GPIO pins by writing the port registers directly, keeping no state of its
 * own. Apart from GPIOPinConfigure, which unpacks port and pin from one word, the public calls
 * take a port base and a mask with one bit per pin, so several pins change together. An alternate
 * function needs two calls: GPIOPinConfigure picks the function, and a GPIOPinType call sets
 * GPIOAFSEL and the pad. The pad comes from padForLogic or from GPIOPadConfigSet, which also sets
 * drive strength.
 */
#include "platform/gpio.h"

#include "board/reg.h"
#include "board/regs/gpio.h"

namespace {

// Indexed by the port number in a pin configuration, so the order must stay A to F.
constexpr std::uint32_t kPortBases[] = {GPIO_PORTA_BASE, GPIO_PORTB_BASE, GPIO_PORTC_BASE,
                                        GPIO_PORTD_BASE, GPIO_PORTE_BASE, GPIO_PORTF_BASE};
constexpr std::uint32_t kPortShift = 16;
constexpr std::uint32_t kPortMask = 0xFF;
constexpr std::uint32_t kFieldShiftShift = 8;
constexpr std::uint32_t kFieldShiftMask = 0x1C;  // 0, 4, ... 28
constexpr std::uint32_t kFunctionMask = 0xF;

// Pin type bits of GPIOPadConfigSet.
constexpr std::uint32_t kTypeDigital = 0x08;
constexpr std::uint32_t kTypeOpenDrain = 0x01;
constexpr std::uint32_t kTypePullUp = 0x02;
constexpr std::uint32_t kTypePullDown = 0x04;
// The bit that GPIO_STRENGTH_8MA_SC (0xC) adds to GPIO_STRENGTH_8MA (0x4); it selects no drive
// register itself.
constexpr std::uint32_t kSlewRateControl = 0x8;

void setPins(std::uint32_t address, std::uint8_t pins, bool on) {
    if (on)
        reg::setBits(address, pins);
    else
        reg::clearBits(address, pins);
}

// Digital, push-pull, no pulls, not analogue: a pad as a plain output or an alternate function
// wants it.
void padForLogic(std::uint32_t base, std::uint8_t pins) {
    reg::clearBits(base + GPIOODR, pins);
    reg::clearBits(base + GPIOPUR, pins);
    reg::clearBits(base + GPIOPDR, pins);
    reg::setBits(base + GPIODEN, pins);
    reg::clearBits(base + GPIOAMSEL, pins);
}

}  // namespace

// GPIO_PC5_U1TX, 0x00021402, gives port 2 (C), shift 0x14 = 20 and function 2, which lands in bits
// 23:20 of port C's GPIOPCTL.
void GPIOPinConfigure(std::uint32_t pinConfig) {
    const std::uint32_t port = (pinConfig >> kPortShift) & kPortMask;
    // A port number past F is ignored, as it would index beyond the table.
    if (port >= sizeof kPortBases / sizeof kPortBases[0]) return;
    const std::uint32_t shift = (pinConfig >> kFieldShiftShift) & kFieldShiftMask;
    const std::uint32_t pctl = kPortBases[port] + GPIOPCTL;
    reg::write(pctl, (reg::read(pctl) & ~(kFunctionMask << shift)) | (pinConfig & kFunctionMask) << shift);
}

void GPIOPinTypeUART(std::uint32_t base, std::uint8_t pins) {
    reg::setBits(base + GPIOAFSEL, pins);
    padForLogic(base, pins);
}

void GPIOPinTypeSSI(std::uint32_t base, std::uint8_t pins) {
    reg::setBits(base + GPIOAFSEL, pins);
    padForLogic(base, pins);
}

void GPIOPinTypeI2C(std::uint32_t base, std::uint8_t pins) {
    reg::setBits(base + GPIOAFSEL, pins);
    padForLogic(base, pins);
    // This must follow padForLogic, which clears GPIOODR.
    reg::setBits(base + GPIOODR, pins);
}

void GPIOPinTypeI2CSCL(std::uint32_t base, std::uint8_t pins) {
    reg::setBits(base + GPIOAFSEL, pins);
    padForLogic(base, pins);
}

// GPIOODR and the drive strength stay as they were.
void GPIOPinTypeADC(std::uint32_t base, std::uint8_t pins) {
    reg::clearBits(base + GPIODIR, pins);
    reg::clearBits(base + GPIOPUR, pins);
    reg::clearBits(base + GPIOPDR, pins);
    reg::setBits(base + GPIOAFSEL, pins);
    reg::clearBits(base + GPIODEN, pins);
    reg::setBits(base + GPIOAMSEL, pins);
}

// Makes the same writes as padForLogic in the same order, so a change to the pad there has to be
// repeated here.
void GPIOPinTypePWM(std::uint32_t base, std::uint8_t pins) {
    reg::setBits(base + GPIOAFSEL, pins);
    reg::clearBits(base + GPIOODR, pins);
    reg::clearBits(base + GPIOPUR, pins);
    reg::clearBits(base + GPIOPDR, pins);
    reg::setBits(base + GPIODEN, pins);
    reg::clearBits(base + GPIOAMSEL, pins);
}

void GPIOPadConfigSet(std::uint32_t base, std::uint8_t pins, std::uint32_t strength, std::uint32_t type) {
    // Selecting one drive strength clears the pins' bits in the other two registers.
    if (strength & GPIO_STRENGTH_2MA) reg::setBits(base + GPIODR2R, pins);
    if (strength & GPIO_STRENGTH_4MA) reg::setBits(base + GPIODR4R, pins);
    if (strength & GPIO_STRENGTH_8MA) reg::setBits(base + GPIODR8R, pins);
    setPins(base + GPIOSLR, pins, (strength & kSlewRateControl) == kSlewRateControl);
    // Each pad register is set or cleared, so nothing of an earlier type remains.
    // GPIO_PIN_TYPE_STD_WPU (0x0A) sets GPIOPUR and GPIODEN and clears the other three.
    setPins(base + GPIOODR, pins, type & kTypeOpenDrain);
    setPins(base + GPIOPUR, pins, type & kTypePullUp);
    setPins(base + GPIOPDR, pins, type & kTypePullDown);
    setPins(base + GPIODEN, pins, type & kTypeDigital);
    setPins(base + GPIOAMSEL, pins, !(type & kTypeDigital));
}

void GPIOPinTypeGPIOOutput(std::uint32_t base, std::uint8_t pins) {
    reg::setBits(base + GPIODIR, pins);
    reg::clearBits(base + GPIOAFSEL, pins);
    GPIOPadConfigSet(base, pins, GPIO_STRENGTH_2MA, GPIO_PIN_TYPE_STD);
}

// The pad setup clears both pulls, so a caller that wants one must call GPIOPadConfigSet after
// this.
void GPIOPinTypeGPIOInput(std::uint32_t base, std::uint8_t pins) {
    reg::clearBits(base + GPIODIR, pins);
    reg::clearBits(base + GPIOAFSEL, pins);
    GPIOPadConfigSet(base, pins, GPIO_STRENGTH_2MA, GPIO_PIN_TYPE_STD);
}

void GPIOPinTypeTimer(std::uint32_t base, std::uint8_t pins) {
    reg::setBits(base + GPIOAFSEL, pins);
    GPIOPadConfigSet(base, pins, GPIO_STRENGTH_2MA, GPIO_PIN_TYPE_STD);
}

// Value bits sit at pin positions: driving pin 3 high takes 0x08, not 1.
void GPIOPinWrite(std::uint32_t base, std::uint8_t pins, std::uint8_t value) {
    reg::write(base + GPIODATA_MASKED(pins), value);
}

// Bits stay in place, so a high pin 3 reads as 8; compare with 0 rather than 1.
std::int32_t GPIOPinRead(std::uint32_t base, std::uint8_t pins) {
    return static_cast<std::int32_t>(reg::read(base + GPIODATA_MASKED(pins)));
}
