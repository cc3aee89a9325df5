#pragma once
// thermal's console on UART0, output only: 115200 baud, 8N1.
#include <cstdint>

// UART0 and its pins PA0/PA1 through the driver library, from the system clock.
void InitConsole();
// data as exactly five decimal digits, leading zeros kept.
void uart_write(std::uint16_t data);
// num as text with two decimals, truncated: the integer part, a point and two digits, a minus in
// front of a negative number. str needs 14 bytes. Beyond what fits (2^31 and more, -10^9 and
// less) the integer part saturates with .00; NaN gives 0.00.
void float_to_string(float num, char* str);
// Line feed, data up to its NUL, line feed, carriage return.
void uartPrint(const char* data);
