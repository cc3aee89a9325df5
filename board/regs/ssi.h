#pragma once
// Synchronous serial interfaces SSI0-SSI3: SPI (Freescale) and TI synchronous serial frames.
#include <cstdint>

inline constexpr std::uint32_t SSI0_BASE = 0x40008000;
inline constexpr std::uint32_t SSI1_BASE = 0x40009000;
inline constexpr std::uint32_t SSI2_BASE = 0x4000A000;
inline constexpr std::uint32_t SSI3_BASE = 0x4000B000;

// NVIC interrupt numbers of the modules.
inline constexpr std::uint32_t SSI0_IRQ = 7;
inline constexpr std::uint32_t SSI1_IRQ = 34;
inline constexpr std::uint32_t SSI2_IRQ = 57;
inline constexpr std::uint32_t SSI3_IRQ = 58;

inline constexpr std::uint32_t SSICR0       = 0x000;  // (R/W) control 0: clock rate, phase, polarity, format, size
inline constexpr std::uint32_t SSICR1       = 0x004;  // (R/W) control 1: end of transmission, mode, enable, loopback
inline constexpr std::uint32_t SSIDR        = 0x008;  // (R/W) data: writes the transmit FIFO, reads the receive FIFO
inline constexpr std::uint32_t SSISR        = 0x00C;  // (RO) status
inline constexpr std::uint32_t SSICPSR      = 0x010;  // (R/W) clock prescale
inline constexpr std::uint32_t SSIIM        = 0x014;  // (R/W) interrupt mask
inline constexpr std::uint32_t SSIRIS       = 0x018;  // (RO) raw interrupt status
inline constexpr std::uint32_t SSIMIS       = 0x01C;  // (RO) masked interrupt status
inline constexpr std::uint32_t SSIICR       = 0x020;  // (W1C) interrupt clear
inline constexpr std::uint32_t SSIDMACTL    = 0x024;  // (R/W) uDMA control
inline constexpr std::uint32_t SSICC        = 0xFC8;  // (R/W) clock configuration
inline constexpr std::uint32_t SSIPeriphID4 = 0xFD0;  // (RO) peripheral identification 4..7, then 0..3
inline constexpr std::uint32_t SSIPeriphID5 = 0xFD4;
inline constexpr std::uint32_t SSIPeriphID6 = 0xFD8;
inline constexpr std::uint32_t SSIPeriphID7 = 0xFDC;
inline constexpr std::uint32_t SSIPeriphID0 = 0xFE0;
inline constexpr std::uint32_t SSIPeriphID1 = 0xFE4;
inline constexpr std::uint32_t SSIPeriphID2 = 0xFE8;
inline constexpr std::uint32_t SSIPeriphID3 = 0xFEC;
inline constexpr std::uint32_t SSIPCellID0  = 0xFF0;  // (RO) PrimeCell identification 0..3
inline constexpr std::uint32_t SSIPCellID1  = 0xFF4;
inline constexpr std::uint32_t SSIPCellID2  = 0xFF8;
inline constexpr std::uint32_t SSIPCellID3  = 0xFFC;

// SSICR0.
inline constexpr std::uint32_t SSICR0_DSS_MASK  = 0xFu;  // data size: bits - 1, 0x3 (4 bits) to 0xF (16 bits)
inline constexpr std::uint32_t SSICR0_DSS_4     = 0x3u;  // the smallest size; 0x0-0x2 are reserved
inline constexpr std::uint32_t SSICR0_DSS_8     = 0x7u;
inline constexpr std::uint32_t SSICR0_DSS_16    = 0xFu;
inline constexpr std::uint32_t SSICR0_FRF_SHIFT = 4;
inline constexpr std::uint32_t SSICR0_FRF_MASK  = 3u << SSICR0_FRF_SHIFT;  // frame format
inline constexpr std::uint32_t SSICR0_FRF_MOTO  = 0u << SSICR0_FRF_SHIFT;  // Freescale SPI
inline constexpr std::uint32_t SSICR0_FRF_TI    = 1u << SSICR0_FRF_SHIFT;  // TI synchronous serial
inline constexpr std::uint32_t SSICR0_FRF_NMW   = 2u << SSICR0_FRF_SHIFT;  // MICROWIRE
inline constexpr std::uint32_t SSICR0_SPO       = 1u << 6;                 // clock polarity: idles high
inline constexpr std::uint32_t SSICR0_SPH       = 1u << 7;  // clock phase: data captured on the second edge
inline constexpr std::uint32_t SSICR0_SCR_SHIFT = 8;
inline constexpr std::uint32_t SSICR0_SCR_MASK  = 0xFFu << SSICR0_SCR_SHIFT;  // serial clock rate
inline constexpr std::uint32_t SSICR0_MASK      = 0xFFFF;

// SSICR1.
inline constexpr std::uint32_t SSICR1_LBM  = 1u << 0;  // loopback: the transmit shifter feeds the receive shifter
inline constexpr std::uint32_t SSICR1_SSE  = 1u << 1;  // the module runs
inline constexpr std::uint32_t SSICR1_MS   = 1u << 2;  // slave; writable only while SSE is clear
inline constexpr std::uint32_t SSICR1_SOD  = 1u << 3;  // slave mode output disable
inline constexpr std::uint32_t SSICR1_EOT  = 1u << 4;  // TXRIS at the end of transmission, not at half the FIFO
inline constexpr std::uint32_t SSICR1_MASK = SSICR1_LBM | SSICR1_SSE | SSICR1_MS | SSICR1_SOD | SSICR1_EOT;

inline constexpr std::uint32_t SSIDR_DATA = 0xFFFF;

// SSISR.
inline constexpr std::uint32_t SSISR_TFE   = 1u << 0;  // transmit FIFO empty
inline constexpr std::uint32_t SSISR_TNF   = 1u << 1;  // transmit FIFO not full
inline constexpr std::uint32_t SSISR_RNE   = 1u << 2;  // receive FIFO not empty
inline constexpr std::uint32_t SSISR_RFF   = 1u << 3;  // receive FIFO full
inline constexpr std::uint32_t SSISR_BSY   = 1u << 4;  // a frame is on the line, or the transmit FIFO holds data
inline constexpr std::uint32_t SSISR_RESET = SSISR_TFE | SSISR_TNF;

// SSICPSR: an even divisor from 2 to 254; the least significant bit reads 0.
inline constexpr std::uint32_t SSICPSR_CPSDVSR_MASK = 0xFE;

// Interrupt bits shared by SSIIM, SSIRIS, SSIMIS and SSIICR.
inline constexpr std::uint32_t SSIINT_ROR = 1u << 0;  // receive overrun
inline constexpr std::uint32_t SSIINT_RT  = 1u << 1;  // receive time-out
inline constexpr std::uint32_t SSIINT_RX  = 1u << 2;  // receive FIFO half full or more
inline constexpr std::uint32_t SSIINT_TX  = 1u << 3;  // transmit FIFO half full or less (end of transmission with EOT)
inline constexpr std::uint32_t SSIINT_ALL = SSIINT_ROR | SSIINT_RT | SSIINT_RX | SSIINT_TX;
inline constexpr std::uint32_t SSIICR_MASK =
    SSIINT_ROR | SSIINT_RT;                               // the latched ones; the FIFO levels clear themselves
inline constexpr std::uint32_t SSIRIS_RESET = SSIINT_TX;  // the empty transmit FIFO

// SSIDMACTL.
inline constexpr std::uint32_t SSIDMACTL_RXDMAE = 1u << 0;
inline constexpr std::uint32_t SSIDMACTL_TXDMAE = 1u << 1;
inline constexpr std::uint32_t SSIDMACTL_MASK   = SSIDMACTL_RXDMAE | SSIDMACTL_TXDMAE;

// SSICC: the clock the bit rate is divided from.
inline constexpr std::uint32_t SSICC_CS_MASK   = 0xF;
inline constexpr std::uint32_t SSICC_CS_SYSPLL = 0x0;  // the system clock
inline constexpr std::uint32_t SSICC_CS_PIOSC  = 0x5;  // the precision internal oscillator

// Identification registers 0..7 (SSIPeriphID0 first) and 0..3.
inline constexpr std::uint32_t SSI_PERIPH_ID[8] = {0x22, 0x00, 0x18, 0x01, 0x00, 0x00, 0x00, 0x00};
inline constexpr std::uint32_t SSI_PCELL_ID[4]  = {0x0D, 0xF0, 0x05, 0xB1};

inline constexpr unsigned SSI_FIFO_DEPTH = 8;  // entries of each FIFO, 16 bits each
