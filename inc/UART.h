#pragma once
// Polled text and number I/O on the UART0 console (115,200 baud 8N1 from the 16 MHz reset clock),
// at register level. Every routine waits on the UART0 flag register, without time-out; nothing is
// kept between calls. Call UART_Init once before any other routine.
#include <cstdint>

extern "C" {

// UART0 on, FIFOs enabled; PA0 and PA1 switched to UART0 receive and transmit.
void UART_Init();

// Waits for a received character and returns it, without echo; receive errors are dropped.
std::uint8_t UART_InChar();
// Waits for room in the transmit FIFO, then sends data.
void UART_OutChar(std::uint8_t data);
// Sends each character of pt before its terminating zero byte.
void UART_OutString(const char* pt);
// Sends carriage return, then line feed.
void OutCRLF();

// Reads one line up to a carriage return into bufPt, which must hold max + 1 bytes, and ends it
// with a zero byte. Characters are echoed as stored; a backspace takes the last one back (only
// the backspace is echoed); characters beyond max are dropped unechoed. The carriage return is
// neither stored nor echoed.
void UART_InString(char* bufPt, std::uint16_t max);

// Unsigned numbers as text with no leading zeros: upper-case hexadecimal without prefix, decimal.
void UART_OutUHex(std::uint32_t number);
void UART_OutUDec(std::uint32_t n);
// Read digits with echo until a carriage return; a backspace takes the last digit back. Other
// characters are ignored unechoed. The value wraps modulo 2^32; no digit gives 0.
std::uint32_t UART_InUHex();
std::uint32_t UART_InUDec();

}  // extern "C"
