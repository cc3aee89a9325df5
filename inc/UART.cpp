#include "inc/UART.h"

#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"

namespace {

// 16 MHz / (16 x 115,200) = 8.68: the divisor is 8 + 43/64, about 115,315 baud, 0.1 % fast and well
// inside a terminal's tolerance.
constexpr std::uint32_t kIbrd = 8;
constexpr std::uint32_t kFbrd = 43;

constexpr std::uint32_t kConsolePins = GPIO_PIN(0) | GPIO_PIN(1);  // PA0 receive, PA1 transmit
constexpr std::uint32_t kPortFunctionUart0 = 1;                    // GPIOPCTL function on PA0 and PA1
constexpr std::uint32_t kConsolePinFields = GPIOPCTL_PMC(0, 0xF) | GPIOPCTL_PMC(1, 0xF);
constexpr std::uint32_t kConsolePinFunctions =
    GPIOPCTL_PMC(0, kPortFunctionUart0) | GPIOPCTL_PMC(1, kPortFunctionUart0);

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;

constexpr std::uint32_t kNotADigit = 16;

// Value of a hexadecimal digit, either case; kNotADigit for any other character.
std::uint32_t hexDigit(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return kNotADigit;
}

std::uint32_t decDigit(std::uint8_t c) { return c >= '0' && c <= '9' ? c - '0' : kNotADigit; }

// The two number readers: digits of the given base build the value, a backspace takes the last one
// back (only while there is one), the carriage return ends the number.
std::uint32_t readNumber(std::uint32_t base, std::uint32_t (*digitOf)(std::uint8_t)) {
    std::uint32_t number = 0;
    std::uint32_t length = 0;
    std::uint8_t character = UART_InChar();
    while (character != kCarriageReturn) {
        const std::uint32_t digit = digitOf(character);
        if (digit != kNotADigit) {
            number = number * base + digit;
            ++length;
            UART_OutChar(character);
        } else if (character == kBackspace && length > 0) {
            number /= base;
            --length;
            UART_OutChar(kBackspace);
        }
        character = UART_InChar();
    }
    return number;
}

}  // namespace

extern "C" {

void UART_Init() {
    reg::setBits(SYSCTL_BASE + RCGC1, RCGC1_UART0);
    reg::setBits(SYSCTL_BASE + RCGC2, RCGC2_GPIOA);
    reg::clearBits(UART0_BASE + UARTCTL, UARTCTL_UARTEN);  // off while it is configured
    reg::write(UART0_BASE + UARTIBRD, kIbrd);
    reg::write(UART0_BASE + UARTFBRD, kFbrd);
    reg::write(UART0_BASE + UARTLCRH, UARTLCRH_WLEN_8 | UARTLCRH_FEN);  // the divisors take effect here
    reg::setBits(UART0_BASE + UARTCTL, UARTCTL_UARTEN);
    reg::setBits(GPIO_PORTA_BASE + GPIOAFSEL, kConsolePins);
    reg::setBits(GPIO_PORTA_BASE + GPIODEN, kConsolePins);
    reg::write(GPIO_PORTA_BASE + GPIOPCTL,
               (reg::read(GPIO_PORTA_BASE + GPIOPCTL) & ~kConsolePinFields) | kConsolePinFunctions);
    reg::clearBits(GPIO_PORTA_BASE + GPIOAMSEL, kConsolePins);
}

std::uint8_t UART_InChar() {
    while (reg::read(UART0_BASE + UARTFR) & UARTFR_RXFE) {}  // wait for a received character
    return reg::read(UART0_BASE + UARTDR) & UARTDR_DATA;
}

void UART_OutChar(std::uint8_t data) {
    while (reg::read(UART0_BASE + UARTFR) & UARTFR_TXFF) {}  // wait for room in the transmit FIFO
    reg::write(UART0_BASE + UARTDR, data);
}

void UART_OutString(const char* pt) {
    while (*pt) UART_OutChar(static_cast<std::uint8_t>(*pt++));
}

void OutCRLF() {
    UART_OutChar(kCarriageReturn);
    UART_OutChar(kLineFeed);
}

void UART_InString(char* bufPt, std::uint16_t max) {
    std::int32_t length = 0;
    std::uint8_t character = UART_InChar();
    while (character != kCarriageReturn) {
        if (character == kBackspace) {
            if (length > 0) {
                --bufPt;
                --length;
                UART_OutChar(kBackspace);
            }
        } else if (length < max) {
            *bufPt++ = static_cast<char>(character);
            ++length;
            UART_OutChar(character);
        }
        character = UART_InChar();
    }
    *bufPt = 0;
}

void UART_OutUHex(std::uint32_t number) {
    if (number > 15) {
        UART_OutUHex(number >> 4);
        UART_OutUHex(number & 0xF);
    } else {
        UART_OutChar(static_cast<std::uint8_t>(number < 10 ? '0' + number : 'A' + number - 10));
    }
}

void UART_OutUDec(std::uint32_t n) {
    if (n >= 10) {
        UART_OutUDec(n / 10);
        n %= 10;
    }
    UART_OutChar(static_cast<std::uint8_t>('0' + n));
}

std::uint32_t UART_InUHex() { return readNumber(16, hexDigit); }

std::uint32_t UART_InUDec() { return readNumber(10, decDigit); }

}  // extern "C"
