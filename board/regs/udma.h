#pragma once
// Micro direct memory access controller (µDMA): 32 channels, each described by a control
// structure in SRAM (the channel control table at DMACTLBASE: a primary structure per channel,
// then an alternate one), started by software or by the peripheral its DMACHMAPn assigns it to.
#include <cstdint>

inline constexpr std::uint32_t UDMA_BASE      = 0x400FF000;
inline constexpr std::uint32_t UDMA_SW_IRQ    = 46;  // a software channel's transfer completed
inline constexpr std::uint32_t UDMA_ERROR_IRQ = 47;  // a transfer met a bus error

inline constexpr std::uint32_t DMASTAT        = 0x000;  // (RO) status
inline constexpr std::uint32_t DMACFG         = 0x004;  // (WO) configuration
inline constexpr std::uint32_t DMACTLBASE     = 0x008;  // (R/W) channel control table base
inline constexpr std::uint32_t DMAALTBASE     = 0x00C;  // (RO) alternate control structures' base
inline constexpr std::uint32_t DMAWAITSTAT    = 0x010;  // (RO) channels that wait on a request
inline constexpr std::uint32_t DMASWREQ       = 0x014;  // (WO) software request, a bit a channel
inline constexpr std::uint32_t DMAUSEBURSTSET = 0x018;  // (R/W1S) only burst requests
inline constexpr std::uint32_t DMAUSEBURSTCLR = 0x01C;  // (WO) single requests too
inline constexpr std::uint32_t DMAREQMASKSET  = 0x020;  // (R/W1S) peripheral requests masked
inline constexpr std::uint32_t DMAREQMASKCLR  = 0x024;  // (WO)
inline constexpr std::uint32_t DMAENASET      = 0x028;  // (R/W1S) channel enabled
inline constexpr std::uint32_t DMAENACLR      = 0x02C;  // (WO)
inline constexpr std::uint32_t DMAALTSET      = 0x030;  // (R/W1S) alternate structure in use
inline constexpr std::uint32_t DMAALTCLR      = 0x034;  // (WO)
inline constexpr std::uint32_t DMAPRIOSET     = 0x038;  // (R/W1S) high priority
inline constexpr std::uint32_t DMAPRIOCLR     = 0x03C;  // (WO)
inline constexpr std::uint32_t DMAERRCLR      = 0x04C;  // (R/W1C) bus error
inline constexpr std::uint32_t DMACHASGN      = 0x500;  // (R/W) legacy channel assignment
inline constexpr std::uint32_t DMACHIS        = 0x504;  // (R/W1C) channel transfer completed
inline constexpr std::uint32_t DMACHMAP0      = 0x510;  // (R/W) channel assignments 0-7, 4 bits each
inline constexpr std::uint32_t DMACHMAP1      = 0x514;  // channels 8-15
inline constexpr std::uint32_t DMACHMAP2      = 0x518;  // channels 16-23
inline constexpr std::uint32_t DMACHMAP3      = 0x51C;  // channels 24-31
inline constexpr std::uint32_t DMAPeriphID4   = 0xFD0;  // (RO) identification 4, then 0..3 at 0xFE0
inline constexpr std::uint32_t DMAPeriphID0   = 0xFE0;
inline constexpr std::uint32_t DMAPeriphID1   = 0xFE4;
inline constexpr std::uint32_t DMAPeriphID2   = 0xFE8;
inline constexpr std::uint32_t DMAPeriphID3   = 0xFEC;
inline constexpr std::uint32_t DMAPCellID0    = 0xFF0;  // (RO) PrimeCell identification 0..3
inline constexpr std::uint32_t DMAPCellID1    = 0xFF4;
inline constexpr std::uint32_t DMAPCellID2    = 0xFF8;
inline constexpr std::uint32_t DMAPCellID3    = 0xFFC;

inline constexpr std::uint32_t UDMA_CHANNELS = 32;

inline constexpr std::uint32_t DMASTAT_MASTEN         = 1u << 0;
inline constexpr std::uint32_t DMASTAT_STATE_SHIFT    = 4;   // 7:4, 0 idle
inline constexpr std::uint32_t DMASTAT_DMACHANS_SHIFT = 16;  // channels - 1, 20:16
inline constexpr std::uint32_t DMASTAT_RESET          = (UDMA_CHANNELS - 1) << DMASTAT_DMACHANS_SHIFT;
inline constexpr std::uint32_t DMACFG_MASTEN          = 1u << 0;
inline constexpr std::uint32_t DMACTLBASE_ADDR_MASK   = 0xFFFFFC00;  // the table on a 1 KB boundary
inline constexpr std::uint32_t DMAALTBASE_OFFSET      = 0x200;       // alternate structures after the primaries
inline constexpr std::uint32_t DMAWAITSTAT_RESET      = 0x03C3CF00;  // channels whose peripherals wait on requests
inline constexpr std::uint32_t DMAERRCLR_ERRCLR       = 1u << 0;
inline constexpr std::uint32_t DMACHMAP_BITS          = 4;
inline constexpr std::uint32_t DMACHMAP_FIELD         = 0xF;
inline constexpr std::uint32_t DMACHMAP_SOFTWARE      = 4;  // encoding 4 of every channel: software only

// A channel control structure: 16 bytes, the primary ones at DMACTLBASE + 16 n.
inline constexpr std::uint32_t DMA_STRUCTURE_BYTES = 16;
inline constexpr std::uint32_t DMASRCENDP          = 0x0;  // source end pointer: the last item's address
inline constexpr std::uint32_t DMADSTENDP          = 0x4;  // destination end pointer
inline constexpr std::uint32_t DMACHCTL            = 0x8;  // control word

inline constexpr std::uint32_t DMACHCTL_XFERMODE_MASK  = 0x7;      // 2:0
inline constexpr std::uint32_t DMACHCTL_NXTUSEBURST    = 1u << 3;  // scatter-gather: use bursts from now on
inline constexpr std::uint32_t DMACHCTL_XFERSIZE_SHIFT = 4;        // items - 1, 13:4
inline constexpr std::uint32_t DMACHCTL_XFERSIZE_MASK  = 0x3FFu << DMACHCTL_XFERSIZE_SHIFT;
inline constexpr std::uint32_t DMACHCTL_ARBSIZE_SHIFT  = 14;  // 2^n items per arbitration, 17:14
inline constexpr std::uint32_t DMACHCTL_ARBSIZE_FIELD  = 0xF;
inline constexpr std::uint32_t DMACHCTL_SRCSIZE_SHIFT  = 24;   // 25:24
inline constexpr std::uint32_t DMACHCTL_SRCINC_SHIFT   = 26;   // 27:26
inline constexpr std::uint32_t DMACHCTL_DSTSIZE_SHIFT  = 28;   // 29:28
inline constexpr std::uint32_t DMACHCTL_DSTINC_SHIFT   = 30;   // 31:30
inline constexpr std::uint32_t DMACHCTL_FIELD2         = 0x3;  // width of the size and increment fields
inline constexpr std::uint32_t DMACHCTL_SIZE_8         = 0;    // item sizes (and increments: a byte, ...)
inline constexpr std::uint32_t DMACHCTL_SIZE_16        = 1;
inline constexpr std::uint32_t DMACHCTL_SIZE_32        = 2;
inline constexpr std::uint32_t DMACHCTL_INC_NONE       = 3;  // the address stays

// XFERMODE values.
inline constexpr std::uint32_t DMA_MODE_STOP       = 0;
inline constexpr std::uint32_t DMA_MODE_BASIC      = 1;
inline constexpr std::uint32_t DMA_MODE_AUTO       = 2;
inline constexpr std::uint32_t DMA_MODE_PINGPONG   = 3;
inline constexpr std::uint32_t DMA_MODE_MEM_SG     = 4;  // memory scatter-gather (primary)
inline constexpr std::uint32_t DMA_MODE_MEM_SG_ALT = 5;  // its tasks (alternate)
inline constexpr std::uint32_t DMA_MODE_PER_SG     = 6;  // peripheral scatter-gather (primary)
inline constexpr std::uint32_t DMA_MODE_PER_SG_ALT = 7;  // its tasks (alternate)

// The PL230's identification words.
inline constexpr std::uint32_t DMA_PERIPH_ID[] = {0x30, 0xB2, 0x0B, 0x00, 0x04};  // PeriphID0..4
inline constexpr std::uint32_t DMA_PCELL_ID[]  = {0x0D, 0xF0, 0x05, 0xB1};
