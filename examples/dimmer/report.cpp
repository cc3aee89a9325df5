/*
 * Writes a reading and its duty to UART0 as one text line; the port must be set up beforehand.
 */
#include "examples/dimmer/report.h"

#include "board/regs/uart.h"
#include "platform/uart.h"

namespace {

constexpr std::uint32_t kDecimalBase = 10;
constexpr unsigned kMostDigits = 10;  // of a 32-bit number

void put(const char* text) {
    while (*text) UARTCharPut(UART0_BASE, static_cast<unsigned char>(*text++));
}

void putNumber(std::uint32_t value) {
    char digits[kMostDigits];
    unsigned count = 0;
    // The body runs once even for 0, which prints "0". Digits are stored lowest first, 40 as '0',
    // '4', then sent from the last back.
    do {
        digits[count++] = static_cast<char>('0' + value % kDecimalBase);
        value /= kDecimalBase;
    } while (value != 0);
    while (count > 0) UARTCharPut(UART0_BASE, static_cast<unsigned char>(digits[--count]));
}

}  // namespace

void reportReading(std::uint32_t reading, std::uint32_t percent) {
    put("reading ");
    putNumber(reading);
    put(", duty ");
    putNumber(percent);
    put("%\r\n");
}
