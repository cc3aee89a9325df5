#pragma once
// UART calls of the driver library: line set-up, polled and non-blocking character input and
// output, the FIFOs and their interrupt levels, the interrupts, flow control, the baud clock and
// the FIFOs' µDMA requests.
#include <cstdint>

#include "board/regs/uart.h"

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

// Queues the character if the transmit FIFO has room and returns true; false at once otherwise.
bool UARTCharPutNonBlocking(std::uint32_t base, unsigned char data);

// The next received character with its error bits, or -1 at once when none waits.
std::int32_t UARTCharGetNonBlocking(std::uint32_t base);

// True while the transmit FIFO has room for a character.
bool UARTSpaceAvail(std::uint32_t base);

// The FIFOs on (16 entries each way) or off (a one-character holding register each way, which
// also flushes the FIFOs).
void UARTFIFOEnable(std::uint32_t base);
void UARTFIFODisable(std::uint32_t base);

// The FIFO levels at which the transmit and receive interrupts are raised (UARTIFLS): the
// transmit interrupt when the transmit FIFO drains to its level, the receive one when the
// receive FIFO fills to its level.
inline constexpr std::uint32_t UART_FIFO_TX1_8 = 0x00;
inline constexpr std::uint32_t UART_FIFO_TX2_8 = 0x01;
inline constexpr std::uint32_t UART_FIFO_TX4_8 = 0x02;
inline constexpr std::uint32_t UART_FIFO_TX6_8 = 0x03;
inline constexpr std::uint32_t UART_FIFO_TX7_8 = 0x04;
inline constexpr std::uint32_t UART_FIFO_RX1_8 = 0x00;
inline constexpr std::uint32_t UART_FIFO_RX2_8 = 0x08;
inline constexpr std::uint32_t UART_FIFO_RX4_8 = 0x10;
inline constexpr std::uint32_t UART_FIFO_RX6_8 = 0x18;
inline constexpr std::uint32_t UART_FIFO_RX7_8 = 0x20;
void UARTFIFOLevelSet(std::uint32_t base, std::uint32_t txLevel, std::uint32_t rxLevel);

// Interrupt sources, combined by OR: the bits of UARTIM, UARTRIS, UARTMIS and UARTICR.
inline constexpr std::uint32_t UART_INT_9BIT = UARTINT_9BIT;
inline constexpr std::uint32_t UART_INT_OE = UARTINT_OE;
inline constexpr std::uint32_t UART_INT_BE = UARTINT_BE;
inline constexpr std::uint32_t UART_INT_PE = UARTINT_PE;
inline constexpr std::uint32_t UART_INT_FE = UARTINT_FE;
inline constexpr std::uint32_t UART_INT_RT = UARTINT_RT;
inline constexpr std::uint32_t UART_INT_TX = UARTINT_TX;
inline constexpr std::uint32_t UART_INT_RX = UARTINT_RX;
inline constexpr std::uint32_t UART_INT_CTS = UARTINT_CTS;

void UARTIntEnable(std::uint32_t base, std::uint32_t flags);
void UARTIntDisable(std::uint32_t base, std::uint32_t flags);
// The masked status (UARTMIS) when `masked`, else the raw status (UARTRIS).
std::uint32_t UARTIntStatus(std::uint32_t base, bool masked);
void UARTIntClear(std::uint32_t base, std::uint32_t flags);

// Installs `handler` for the UART's interrupt in the RAM vector table and enables it in the NVIC.
// A base that names no UART is ignored.
void UARTIntRegister(std::uint32_t base, void (*handler)());

// Hardware flow control (UART1): transmit only while U1CTS is asserted, and U1RTS following the
// receive FIFO; combined by OR.
inline constexpr std::uint32_t UART_FLOWCONTROL_NONE = 0;
inline constexpr std::uint32_t UART_FLOWCONTROL_TX = UARTCTL_CTSEN;
inline constexpr std::uint32_t UART_FLOWCONTROL_RX = UARTCTL_RTSEN;
void UARTFlowControlSet(std::uint32_t base, std::uint32_t mode);

// The baud clock: the system clock or the 16 MHz precision oscillator (UARTCC). Set it while the
// UART is disabled, and give its rate to UARTConfigSetExpClk.
inline constexpr std::uint32_t UART_CLOCK_SYSTEM = UARTCC_CS_SYSCLK;
inline constexpr std::uint32_t UART_CLOCK_PIOSC = UARTCC_CS_PIOSC;
void UARTClockSourceSet(std::uint32_t base, std::uint32_t source);

// The FIFOs' requests to the µDMA (UARTDMACTL), combined by OR: the receive FIFO's, the transmit
// FIFO's, and a receive error stopping the receive requests.
inline constexpr std::uint32_t UART_DMA_RX = UARTDMACTL_RXDMAE;
inline constexpr std::uint32_t UART_DMA_TX = UARTDMACTL_TXDMAE;
inline constexpr std::uint32_t UART_DMA_ERR_RXSTOP = UARTDMACTL_DMAERR;
void UARTDMAEnable(std::uint32_t base, std::uint32_t flags);
void UARTDMADisable(std::uint32_t base, std::uint32_t flags);
