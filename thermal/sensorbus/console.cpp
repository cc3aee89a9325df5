/*
 * Characters leave one at a time through UARTCharPut, which waits while the transmit FIFO is full,
 * so printing holds up the caller. InitConsole must run before anything is sent. The number
 * routines build their digits in a buffer first: uart_write sends its own, while float_to_string
 * only fills the caller's and leaves the sending to others.
 */
#include "thermal/sensorbus/console.h"

#include <cstdint>

#include "board/regs/gpio.h"
#include "board/regs/uart.h"
#include "platform/gpio.h"
#include "platform/sysctl.h"
#include "platform/uart.h"

namespace {

constexpr std::uint32_t kConsoleBaud = 115200;
constexpr int kDigits = 5;
constexpr int kDecimals = 2;
constexpr int kRadix = 10;
// The largest integer parts the 14 bytes hold: ten digits, or a minus and nine.
constexpr std::int32_t kLargestWhole = 2147483647;
constexpr std::int32_t kLargestNegativeWhole = 999999999;
constexpr float kFirstUnfitting = 2147483648.0f;  // 2^31
constexpr float kFirstUnfittingNegative = 1e9f;

void put(char c) { UARTCharPut(UART0_BASE, static_cast<unsigned char>(c)); }

void putText(const char* text) {
    while (*text != '\0') put(*text++);
}

// The decimal digits of whole at str, most significant first and at least one; returns the end.
char* appendWhole(std::int32_t whole, char* str) {
    char* end = str;
    do {
        *end++ = static_cast<char>('0' + whole % kRadix);
        whole /= kRadix;
    } while (whole != 0);
    *end = '\0';
    // The digits came out lowest first, 407 as 7, 0, 4, so they are swapped end for end.
    for (char *left = str, *right = end - 1; left < right; ++left, --right) {
        const char digit = *left;
        *left = *right;
        *right = digit;
    }
    return end;
}

}  // namespace

void InitConsole() {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_UART0);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOA);
    GPIOPinConfigure(GPIO_PA0_U0RX);
    GPIOPinConfigure(GPIO_PA1_U0TX);
    GPIOPinTypeUART(GPIO_PORTA_BASE, GPIO_PIN_0 | GPIO_PIN_1);
    // The baud divisor comes from the clock rate at this moment; a later clock change would need
    // this call again.
    UARTConfigSetExpClk(UART0_BASE, SysCtlClockGet(), kConsoleBaud,
                        UART_CONFIG_WLEN_8 | UART_CONFIG_STOP_ONE | UART_CONFIG_PAR_NONE);
}

void uart_write(std::uint16_t data) {
    char v[kDigits + 1];
    v[kDigits] = '\0';
    // Filling from the right leaves zeros in front: 407 becomes 00407, and 65535 just fits.
    for (int i = kDigits - 1; i >= 0; --i) {
        v[i] = static_cast<char>('0' + data % kRadix);
        data /= kRadix;
    }
    putText(v);
}

void float_to_string(float num, char* str) {
    const bool negative = num < 0;
    float magnitude = negative ? -num : num;
    // str moves past the minus, so the digits follow it; -0.001 gives -0.00.
    if (negative) *str++ = '-';

    std::int32_t whole = 0;
    float fraction = 0;
    // The limits are tested before the cast, because converting a float outside the int32 range is
    // undefined.
    if (negative && magnitude >= kFirstUnfittingNegative) {
        whole = kLargestNegativeWhole;
    } else if (magnitude >= kFirstUnfitting) {
        whole = kLargestWhole;
    } else if (magnitude == magnitude) {  // NaN stays 0
        whole = static_cast<std::int32_t>(magnitude);
        fraction = magnitude - static_cast<float>(whole);
    }

    char* end = appendWhole(whole, str);
    *end++ = '.';
    // Each turn moves one decimal digit in front of the point and takes it off: 0.75 gives 7,
    // leaves 0.5, then gives 5.
    for (int i = 0; i < kDecimals; ++i) {
        fraction = fraction * kRadix;
        const int digit = static_cast<int>(fraction);
        *end++ = static_cast<char>('0' + digit);
        fraction = fraction - static_cast<float>(digit);
    }
    *end = '\0';
}

void uartPrint(const char* data) {
    put('\n');
    putText(data);
    put('\n');
    put('\r');
}
