#pragma once
// UART calls of the driver library: line set-up and polled character input and output.
#include <cstdint>

// Line configurations for UARTConfigSetExpClk, combined by OR; they are UARTLCRH's WLEN, STP2,
// PEN, EPS and SPS bits.
inline constexpr std::uint32_t UART_CONFIG_WLEN_8 = 0x60;
inline constexpr std::uint32_t UART_CONFIG_WLEN_7 = 0x40;
inline constexpr std::uint32_t UART_CONFIG_WLEN_6 = 0x20;
inline constexpr std::uint32_t UART_CONFIG_WLEN_5 = 0x00;
inline constexpr std::uint32_t UART_CONFIG_STOP_ONE = 0x00;
inline constexpr std::uint32_t UART_CONFIG_STOP_TWO = 0x08;
inline constexpr std::uint32_t UART_CONFIG_PAR_NONE = 0x00;
inline constexpr std::uint32_t UART_CONFIG_PAR_EVEN = 0x06;
inline constexpr std::uint32_t UART_CONFIG_PAR_ODD = 0x02;

// Sets the UART at base to baud from a UART clock of uartClock Hz with the line configuration,
// FIFOs on, and enables it for transmit and receive. Waits for a byte still being sent first.
void UARTConfigSetExpClk(std::uint32_t base, std::uint32_t uartClock, std::uint32_t baud, std::uint32_t config);

// True while the receive FIFO holds a character; never waits.
bool UARTCharsAvail(std::uint32_t base);

// The next received character with its error bits (UARTDR 11:8); waits for one to arrive.
std::int32_t UARTCharGet(std::uint32_t base);

// Queues the character for sending; waits while the transmit FIFO is full.
void UARTCharPut(std::uint32_t base, unsigned char data);
