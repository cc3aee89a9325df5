#pragma once
// UART0-UART7: one register page each, the same layout in every module.
#include <cstdint>

inline constexpr std::uint32_t UART0_BASE = 0x4000C000;
inline constexpr std::uint32_t UART1_BASE = 0x4000D000;
inline constexpr std::uint32_t UART2_BASE = 0x4000E000;
inline constexpr std::uint32_t UART3_BASE = 0x4000F000;
inline constexpr std::uint32_t UART4_BASE = 0x40010000;
inline constexpr std::uint32_t UART5_BASE = 0x40011000;
inline constexpr std::uint32_t UART6_BASE = 0x40012000;
inline constexpr std::uint32_t UART7_BASE = 0x40013000;

// NVIC interrupt numbers.
inline constexpr std::uint32_t UART0_IRQ = 5;
inline constexpr std::uint32_t UART1_IRQ = 6;
inline constexpr std::uint32_t UART2_IRQ = 33;
inline constexpr std::uint32_t UART3_IRQ = 59;
inline constexpr std::uint32_t UART4_IRQ = 60;
inline constexpr std::uint32_t UART5_IRQ = 61;
inline constexpr std::uint32_t UART6_IRQ = 62;
inline constexpr std::uint32_t UART7_IRQ = 63;

inline constexpr std::uint32_t UARTDR        = 0x000;  // (R/W) data
inline constexpr std::uint32_t UARTRSR       = 0x004;  // (R) receive status / (W) error clear
inline constexpr std::uint32_t UARTECR       = 0x004;  // (W) error clear: any write clears UARTRSR
inline constexpr std::uint32_t UARTFR        = 0x018;  // (RO) flags
inline constexpr std::uint32_t UARTIBRD      = 0x024;  // (R/W) integer baud-rate divisor
inline constexpr std::uint32_t UARTFBRD      = 0x028;  // (R/W) fractional baud-rate divisor, 6 bits
inline constexpr std::uint32_t UARTLCRH      = 0x02C;  // (R/W) line control
inline constexpr std::uint32_t UARTILPR      = 0x020;  // (R/W) IrDA low-power register
inline constexpr std::uint32_t UARTCTL       = 0x030;  // (R/W) control
inline constexpr std::uint32_t UARTIFLS      = 0x034;  // (R/W) interrupt FIFO level select
inline constexpr std::uint32_t UARTIM        = 0x038;  // (R/W) interrupt mask
inline constexpr std::uint32_t UARTRIS       = 0x03C;  // (RO) raw interrupt status
inline constexpr std::uint32_t UARTMIS       = 0x040;  // (RO) masked interrupt status
inline constexpr std::uint32_t UARTICR       = 0x044;  // (W1C) interrupt clear
inline constexpr std::uint32_t UARTDMACTL    = 0x048;  // (R/W) DMA control
inline constexpr std::uint32_t UART9BITADDR  = 0x0A4;  // (R/W) 9-bit self address
inline constexpr std::uint32_t UART9BITAMASK = 0x0A8;  // (R/W) 9-bit self address mask
inline constexpr std::uint32_t UARTPP        = 0xFC0;  // (RO) peripheral properties
inline constexpr std::uint32_t UARTCC        = 0xFC8;  // (R/W) clock configuration
inline constexpr std::uint32_t UARTPeriphID4 = 0xFD0;  // (RO) peripheral identification 4..7, then 0..3
inline constexpr std::uint32_t UARTPeriphID5 = 0xFD4;
inline constexpr std::uint32_t UARTPeriphID6 = 0xFD8;
inline constexpr std::uint32_t UARTPeriphID7 = 0xFDC;
inline constexpr std::uint32_t UARTPeriphID0 = 0xFE0;
inline constexpr std::uint32_t UARTPeriphID1 = 0xFE4;
inline constexpr std::uint32_t UARTPeriphID2 = 0xFE8;
inline constexpr std::uint32_t UARTPeriphID3 = 0xFEC;
inline constexpr std::uint32_t UARTPCellID0  = 0xFF0;  // (RO) PrimeCell identification 0..3
inline constexpr std::uint32_t UARTPCellID1  = 0xFF4;
inline constexpr std::uint32_t UARTPCellID2  = 0xFF8;
inline constexpr std::uint32_t UARTPCellID3  = 0xFFC;

inline constexpr std::uint32_t UARTDR_DATA = 0xFFu;     // received or sent byte
inline constexpr std::uint32_t UARTDR_FE   = 1u << 8;   // framing error
inline constexpr std::uint32_t UARTDR_PE   = 1u << 9;   // parity error
inline constexpr std::uint32_t UARTDR_BE   = 1u << 10;  // break error
inline constexpr std::uint32_t UARTDR_OE   = 1u << 11;  // overrun error

inline constexpr std::uint32_t UARTRSR_FE = 1u << 0;  // framing error
inline constexpr std::uint32_t UARTRSR_PE = 1u << 1;  // parity error
inline constexpr std::uint32_t UARTRSR_BE = 1u << 2;  // break error
inline constexpr std::uint32_t UARTRSR_OE = 1u << 3;  // overrun error

inline constexpr std::uint32_t UARTFR_CTS  = 1u << 0;  // U1CTS asserted (the pin low); UART1 only
inline constexpr std::uint32_t UARTFR_BUSY = 1u << 3;  // transmitting, or transmit FIFO not empty
inline constexpr std::uint32_t UARTFR_RXFE = 1u << 4;  // receive FIFO empty
inline constexpr std::uint32_t UARTFR_TXFF = 1u << 5;  // transmit FIFO full
inline constexpr std::uint32_t UARTFR_RXFF = 1u << 6;  // receive FIFO full
inline constexpr std::uint32_t UARTFR_TXFE = 1u << 7;  // transmit FIFO empty

inline constexpr std::uint32_t UARTLCRH_BRK        = 1u << 0;
inline constexpr std::uint32_t UARTLCRH_PEN        = 1u << 1;
inline constexpr std::uint32_t UARTLCRH_EPS        = 1u << 2;
inline constexpr std::uint32_t UARTLCRH_STP2       = 1u << 3;
inline constexpr std::uint32_t UARTLCRH_FEN        = 1u << 4;  // enable the 16-entry FIFOs
inline constexpr std::uint32_t UARTLCRH_WLEN_SHIFT = 5;
inline constexpr std::uint32_t UARTLCRH_WLEN_MASK  = 3u << UARTLCRH_WLEN_SHIFT;
inline constexpr std::uint32_t UARTLCRH_WLEN_8     = 3u << UARTLCRH_WLEN_SHIFT;
inline constexpr std::uint32_t UARTLCRH_SPS        = 1u << 7;  // stick parity

inline constexpr std::uint32_t UARTLCRH_WLEN_5 = 0u << UARTLCRH_WLEN_SHIFT;
inline constexpr std::uint32_t UARTLCRH_WLEN_6 = 1u << UARTLCRH_WLEN_SHIFT;
inline constexpr std::uint32_t UARTLCRH_WLEN_7 = 2u << UARTLCRH_WLEN_SHIFT;

inline constexpr std::uint32_t UARTCTL_UARTEN = 1u << 0;
inline constexpr std::uint32_t UARTCTL_EOT    = 1u << 4;  // transmit interrupt at the end of transmission
inline constexpr std::uint32_t UARTCTL_HSE    = 1u << 5;  // high-speed: 8x instead of 16x sampling
inline constexpr std::uint32_t UARTCTL_LBE    = 1u << 7;  // loopback: the transmitter feeds the receiver
inline constexpr std::uint32_t UARTCTL_TXE    = 1u << 8;
inline constexpr std::uint32_t UARTCTL_RXE    = 1u << 9;
inline constexpr std::uint32_t UARTCTL_RTS    = 1u << 11;  // U1RTS asserted (driven low) while RTSEN is clear
inline constexpr std::uint32_t UARTCTL_RTSEN  = 1u << 14;  // U1RTS follows the receive FIFO
inline constexpr std::uint32_t UARTCTL_CTSEN  = 1u << 15;  // transmit only while U1CTS is asserted
inline constexpr std::uint32_t UARTCTL_RESET  = UARTCTL_TXE | UARTCTL_RXE;  // value after reset

// Interrupt bits shared by UARTIM, UARTRIS, UARTMIS and UARTICR.
inline constexpr std::uint32_t UARTINT_CTS  = 1u << 1;
inline constexpr std::uint32_t UARTINT_RX   = 1u << 4;   // receive FIFO at its trigger level
inline constexpr std::uint32_t UARTINT_TX   = 1u << 5;   // transmit FIFO at its trigger level
inline constexpr std::uint32_t UARTINT_RT   = 1u << 6;   // receive time-out
inline constexpr std::uint32_t UARTINT_FE   = 1u << 7;   // framing error
inline constexpr std::uint32_t UARTINT_PE   = 1u << 8;   // parity error
inline constexpr std::uint32_t UARTINT_BE   = 1u << 9;   // break error
inline constexpr std::uint32_t UARTINT_OE   = 1u << 10;  // overrun error
inline constexpr std::uint32_t UARTINT_9BIT = 1u << 12;  // 9-bit address match
inline constexpr std::uint32_t UARTINT_ALL  = UARTINT_CTS | UARTINT_RX | UARTINT_TX | UARTINT_RT | UARTINT_FE |
                                             UARTINT_PE | UARTINT_BE | UARTINT_OE | UARTINT_9BIT;

// UARTIFLS: trigger levels in eighths of the FIFO (0 = 1/8, 1 = 1/4, 2 = 1/2, 3 = 3/4, 4 = 7/8).
inline constexpr std::uint32_t UARTIFLS_TX_SHIFT = 0;
inline constexpr std::uint32_t UARTIFLS_RX_SHIFT = 3;
inline constexpr std::uint32_t UARTIFLS_FIELD    = 7;
inline constexpr std::uint32_t UARTIFLS_RESET    = 0x12;  // both at 1/2
inline constexpr std::uint32_t UARTIFLS_MASK     = 0x3F;

inline constexpr std::uint32_t UARTCC_CS_SYSCLK = 0x0;  // baud clock: the system clock
inline constexpr std::uint32_t UARTCC_CS_PIOSC  = 0x5;  // baud clock: the 16 MHz precision oscillator
inline constexpr std::uint32_t UARTCC_CS_MASK   = 0xF;

inline constexpr std::uint32_t UARTDMACTL_RXDMAE = 1u << 0;  // receive FIFO requests the µDMA
inline constexpr std::uint32_t UARTDMACTL_TXDMAE = 1u << 1;  // transmit FIFO requests the µDMA
inline constexpr std::uint32_t UARTDMACTL_DMAERR = 1u << 2;  // a receive error stops the receive requests

inline constexpr std::uint32_t UARTFBRD_MASK       = 0x3F;    // DIVFRAC: 1/64ths of the divisor
inline constexpr std::uint32_t UARTIBRD_MASK       = 0xFFFF;  // DIVINT
inline constexpr std::uint32_t UARTLCRH_MASK       = 0xFF;
inline constexpr std::uint32_t UARTCTL_MASK        = 0xCBBF;  // the defined bits; the rest are reserved
inline constexpr std::uint32_t UARTCC_MASK         = UARTCC_CS_MASK;
inline constexpr std::uint32_t UARTILPR_MASK       = 0xFF;    // ILPDVSR
inline constexpr std::uint32_t UARTDMACTL_MASK     = 0x7;     // RXDMAE, TXDMAE, DMAERR
inline constexpr std::uint32_t UART9BITADDR_MASK   = 0x80FF;  // ADDR, 9BITEN
inline constexpr std::uint32_t UART9BITAMASK_RESET = 0xFF;
inline constexpr std::uint32_t UART9BITAMASK_MASK  = 0xFF;
inline constexpr std::uint32_t UARTRSR_MASK        = 0xF;
inline constexpr std::uint32_t UARTPP_RESET        = 0x3;  // SC (smart card) and NB (9-bit) supported

// Identification registers as the UART block reads them.
inline constexpr std::uint32_t UART_PERIPH_ID[8] = {0x60, 0x00, 0x18, 0x01, 0x00, 0x00, 0x00, 0x00};  // ID0..ID7
inline constexpr std::uint32_t UART_PCELL_ID[4]  = {0x0D, 0xF0, 0x05, 0xB1};
