/*
 * Sets up Port F and UART0, then gives the consoles one way to drive the LED and sample the
 * switches. Both programs call setUpLedPort first, then routeConsolePins, and configureConsoleUart
 * after that, because UART0 needs its clock before its registers are written. The switch tests
 * take their samples through readLedPort, the same read that gives back the LED pattern.
 */
#include "ledconsole/led_port.h"

#include "board/led.h"
#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"
#include "board/switches.h"
#include "platform/gpio.h"
#include "platform/sysctl.h"
#include "platform/uart.h"

namespace {

constexpr std::uint32_t kPortFData = GPIO_PORTF_BASE + GPIODATA_ALL;
constexpr std::uint32_t kConsoleBaud = 115200;
constexpr std::uint32_t kSwitchPins = SW1 | SW2;
constexpr std::uint32_t kDigitalPins = LED_PINS | kSwitchPins;  // PF0-PF4

}  // namespace

void setUpLedPort() {
    reg::setBits(SYSCTL_BASE + RCGC2, RCGC2_GPIOF);
    // A plain write clears the clock bits of the other ports, so this runs before they are
    // clocked.
    reg::write(SYSCTL_BASE + RCGCGPIO, RCGCGPIO_R5);
    // GPIOCR accepts writes only while the port is unlocked.
    reg::write(GPIO_PORTF_BASE + GPIOLOCK, GPIO_LOCK_KEY);
    reg::write(GPIO_PORTF_BASE + GPIOCR, SW2);  // commit PF0 so that its pull-up and enable take effect
    reg::write(GPIO_PORTF_BASE + GPIODIR, LED_PINS);
    reg::write(GPIO_PORTF_BASE + GPIODEN, kDigitalPins);
    reg::write(GPIO_PORTF_BASE + GPIOPUR, kSwitchPins);
}

void routeConsolePins() {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_UART0);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOA);
    GPIOPinConfigure(GPIO_PA0_U0RX);
    GPIOPinConfigure(GPIO_PA1_U0TX);
    GPIOPinTypeUART(GPIO_PORTA_BASE, GPIO_PIN_0 | GPIO_PIN_1);
}

void configureConsoleUart() {
    UARTConfigSetExpClk(UART0_BASE, SysCtlClockGet(), kConsoleBaud,
                        UART_CONFIG_WLEN_8 | UART_CONFIG_STOP_ONE | UART_CONFIG_PAR_NONE);
}

void writeLed(std::uint32_t pattern) { reg::write(kPortFData, pattern); }

std::uint32_t readLedPort() { return reg::read(kPortFData); }

bool sw1Down() { return switchDown(readLedPort(), SW1); }

bool sw2Down() { return switchDown(readLedPort(), SW2); }
