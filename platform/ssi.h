#pragma once
// SSI calls of the driver library: set-up, enabling, polled and non-blocking data, the
// interrupts, the uDMA requests and the clock source.
#include <cstdint>

// Frame formats for SSIConfigSetExpClk: the Freescale SPI modes by clock polarity (SPO, bit 0)
// and phase (SPH, bit 1), and the TI synchronous serial frame (SSICR0's FRF field).
inline constexpr std::uint32_t SSI_FRF_MOTO_MODE_0 = 0x00000000;  // SPO 0, SPH 0
inline constexpr std::uint32_t SSI_FRF_MOTO_MODE_1 = 0x00000002;  // SPO 0, SPH 1
inline constexpr std::uint32_t SSI_FRF_MOTO_MODE_2 = 0x00000001;  // SPO 1, SPH 0
inline constexpr std::uint32_t SSI_FRF_MOTO_MODE_3 = 0x00000003;  // SPO 1, SPH 1
inline constexpr std::uint32_t SSI_FRF_TI = 0x00000010;

// Modes for SSIConfigSetExpClk.
inline constexpr std::uint32_t SSI_MODE_MASTER = 0x00000000;
inline constexpr std::uint32_t SSI_MODE_SLAVE = 0x00000001;
inline constexpr std::uint32_t SSI_MODE_SLAVE_OD = 0x00000002;  // slave with its output disabled

// Interrupt sources, as SSIIM, SSIRIS and SSIMIS hold them.
inline constexpr std::uint32_t SSI_RXOR = 0x00000001;  // receive overrun
inline constexpr std::uint32_t SSI_RXTO = 0x00000002;  // receive time-out
inline constexpr std::uint32_t SSI_RXFF = 0x00000004;  // receive FIFO half full or more
inline constexpr std::uint32_t SSI_TXFF = 0x00000008;  // transmit FIFO half full or less (end of transmission with EOT)

// uDMA requests for SSIDMAEnable and SSIDMADisable, as SSIDMACTL holds them.
inline constexpr std::uint32_t SSI_DMA_RX = 0x00000001;
inline constexpr std::uint32_t SSI_DMA_TX = 0x00000002;

// Clock sources for SSIClockSourceSet, as SSICC holds them.
inline constexpr std::uint32_t SSI_CLOCK_SYSTEM = 0x00000000;
inline constexpr std::uint32_t SSI_CLOCK_PIOSC = 0x00000005;

// Sets up the SSI at base, leaving it disabled (SSE clear): master, slave or slave with its
// output off; the frame format; dataWidth bits a word (4 to 16); and the fastest bit rate that
// does not exceed bitRate from a module clock of ssiClk Hz (SSInClk = ssiClk / (CPSDVSR x
// (1 + SCR)), CPSDVSR even from 2 to 254), at most ssiClk / 2.
void SSIConfigSetExpClk(std::uint32_t base, std::uint32_t ssiClk, std::uint32_t protocol, std::uint32_t mode,
                        std::uint32_t bitRate, std::uint32_t dataWidth);

void SSIEnable(std::uint32_t base);
void SSIDisable(std::uint32_t base);

// Queues a word for sending; waits while the transmit FIFO is full.
void SSIDataPut(std::uint32_t base, std::uint32_t data);
// Queues a word when the transmit FIFO has room: 1, or 0 when it was full (nothing written).
std::int32_t SSIDataPutNonBlocking(std::uint32_t base, std::uint32_t data);
// The next received word; waits for one to arrive.
void SSIDataGet(std::uint32_t base, std::uint32_t* data);
// The next received word when there is one: 1, or 0 when the receive FIFO was empty.
std::int32_t SSIDataGetNonBlocking(std::uint32_t base, std::uint32_t* data);
// True while a word is on the line or the transmit FIFO holds one.
bool SSIBusy(std::uint32_t base);

void SSIIntEnable(std::uint32_t base, std::uint32_t flags);
void SSIIntDisable(std::uint32_t base, std::uint32_t flags);
// The masked (SSIMIS) or raw (SSIRIS) interrupt status.
std::uint32_t SSIIntStatus(std::uint32_t base, bool masked);
// Clears the latched sources among flags (the receive time-out and overrun); the FIFO levels
// clear themselves.
void SSIIntClear(std::uint32_t base, std::uint32_t flags);

void SSIDMAEnable(std::uint32_t base, std::uint32_t flags);
void SSIDMADisable(std::uint32_t base, std::uint32_t flags);

// The clock the module divides its bit rate from: the system clock or the PIOSC.
void SSIClockSourceSet(std::uint32_t base, std::uint32_t source);
std::uint32_t SSIClockSourceGet(std::uint32_t base);
