#pragma once
// UART0.
#include <cstdint>

inline constexpr std::uint32_t UART0_BASE = 0x4000C000;

inline constexpr std::uint32_t UARTDR   = 0x000;  // (R/W) data
inline constexpr std::uint32_t UARTRSR  = 0x004;  // (R) receive status / (W) error clear
inline constexpr std::uint32_t UARTECR  = 0x004;  // (W) error clear: any write clears UARTRSR
inline constexpr std::uint32_t UARTFR   = 0x018;  // (RO) flags
inline constexpr std::uint32_t UARTIBRD = 0x024;  // (R/W) integer baud-rate divisor
inline constexpr std::uint32_t UARTFBRD = 0x028;  // (R/W) fractional baud-rate divisor, 6 bits
inline constexpr std::uint32_t UARTLCRH = 0x02C;  // (R/W) line control
inline constexpr std::uint32_t UARTCTL  = 0x030;  // (R/W) control
inline constexpr std::uint32_t UARTCC   = 0xFC8;  // (R/W) clock configuration

inline constexpr std::uint32_t UARTDR_DATA = 0xFFu;     // received or sent byte
inline constexpr std::uint32_t UARTDR_FE   = 1u << 8;   // framing error
inline constexpr std::uint32_t UARTDR_PE   = 1u << 9;   // parity error
inline constexpr std::uint32_t UARTDR_BE   = 1u << 10;  // break error
inline constexpr std::uint32_t UARTDR_OE   = 1u << 11;  // overrun error

inline constexpr std::uint32_t UARTRSR_FE = 1u << 0;  // framing error
inline constexpr std::uint32_t UARTRSR_PE = 1u << 1;  // parity error
inline constexpr std::uint32_t UARTRSR_BE = 1u << 2;  // break error
inline constexpr std::uint32_t UARTRSR_OE = 1u << 3;  // overrun error

inline constexpr std::uint32_t UARTFR_CTS  = 1u << 0;
inline constexpr std::uint32_t UARTFR_BUSY = 1u << 3;  // transmitting, or transmit FIFO not empty
inline constexpr std::uint32_t UARTFR_RXFE = 1u << 4;  // receive FIFO empty
inline constexpr std::uint32_t UARTFR_TXFF = 1u << 5;  // transmit FIFO full
inline constexpr std::uint32_t UARTFR_RXFF = 1u << 6;  // receive FIFO full
inline constexpr std::uint32_t UARTFR_TXFE = 1u << 7;  // transmit FIFO empty

inline constexpr std::uint32_t UARTLCRH_BRK   = 1u << 0;
inline constexpr std::uint32_t UARTLCRH_PEN   = 1u << 1;
inline constexpr std::uint32_t UARTLCRH_EPS   = 1u << 2;
inline constexpr std::uint32_t UARTLCRH_STP2  = 1u << 3;
inline constexpr std::uint32_t UARTLCRH_FEN   = 1u << 4;  // enable the 16-entry FIFOs
inline constexpr std::uint32_t UARTLCRH_WLEN_SHIFT = 5;
inline constexpr std::uint32_t UARTLCRH_WLEN_MASK  = 3u << UARTLCRH_WLEN_SHIFT;
inline constexpr std::uint32_t UARTLCRH_WLEN_8     = 3u << UARTLCRH_WLEN_SHIFT;
inline constexpr std::uint32_t UARTLCRH_SPS   = 1u << 7;  // stick parity

inline constexpr std::uint32_t UARTCTL_UARTEN = 1u << 0;
inline constexpr std::uint32_t UARTCTL_HSE    = 1u << 5;  // high-speed: 8x instead of 16x sampling
inline constexpr std::uint32_t UARTCTL_TXE    = 1u << 8;
inline constexpr std::uint32_t UARTCTL_RXE    = 1u << 9;
inline constexpr std::uint32_t UARTCTL_RESET  = UARTCTL_TXE | UARTCTL_RXE;  // value after reset

inline constexpr std::uint32_t UARTFBRD_MASK = 0x3F;    // DIVFRAC: 1/64ths of the divisor
inline constexpr std::uint32_t UARTIBRD_MASK = 0xFFFF;  // DIVINT
inline constexpr std::uint32_t UARTLCRH_MASK = 0xFF;
inline constexpr std::uint32_t UARTCTL_MASK  = 0xCBBF;  // the defined bits; the rest are reserved
inline constexpr std::uint32_t UARTCC_MASK   = 0xF;     // CS: baud clock source
