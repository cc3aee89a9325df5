/*
 * Sends text and decimal numbers through UART0, one character at a time; consoleInit must run
 * first, because the other functions leave the port's setup to it.
 */
#include "examples/console/console.h"

#include "board/regs/gpio.h"
#include "board/regs/uart.h"
#include "platform/gpio.h"
#include "platform/sysctl.h"
#include "platform/uart.h"

namespace {

constexpr std::uint32_t kBaud = 115200;
constexpr std::uint32_t kDecimal = 10;
constexpr unsigned kMaxDigits = 10;  // of a 32-bit number

}  // namespace

void consoleInit() {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_UART0);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOA);
    GPIOPinConfigure(GPIO_PA0_U0RX);
    GPIOPinConfigure(GPIO_PA1_U0TX);
    GPIOPinTypeUART(GPIO_PORTA_BASE, GPIO_PIN_0 | GPIO_PIN_1);
    // The baud rate is derived from the system clock at this moment, so changing that clock later
    // would upset it.
    UARTConfigSetExpClk(UART0_BASE, SysCtlClockGet(), kBaud,
                        UART_CONFIG_WLEN_8 | UART_CONFIG_STOP_ONE | UART_CONFIG_PAR_NONE);
}

void consolePut(const char* text) {
    while (*text) UARTCharPut(UART0_BASE, static_cast<unsigned char>(*text++));
}

void consolePutNumber(std::uint32_t value) {
    // Filled from the end, lowest digit first: 305 takes indexes 9, 8 and 7, and printing starts
    // at 7. The zero left at index 10 ends the string.
    char digits[kMaxDigits + 1] = {};
    unsigned at = kMaxDigits;
    do {
        digits[--at] = static_cast<char>('0' + value % kDecimal);
        value /= kDecimal;
    } while (value);
    consolePut(digits + at);
}
