#pragma once
// Data watchpoint and trace unit of the Cortex-M4 core (0xE0001000): the cycle counter, the
// event counters, the PC sampler and four comparators. It counts only while DEMCR.TRCENA (scb.h)
// enables the core's trace blocks.
#include <cstdint>

inline constexpr std::uint32_t DWT_BASE = 0xE0001000;  // 4 KB
inline constexpr std::uint32_t DWT_SIZE = 0x1000;

inline constexpr std::uint32_t DWT_CTRL     = 0x000;  // (R/W) control
inline constexpr std::uint32_t DWT_CYCCNT   = 0x004;  // (R/W) cycle count
inline constexpr std::uint32_t DWT_CPICNT   = 0x008;  // (R/W) CPI count, 8 bits
inline constexpr std::uint32_t DWT_EXCCNT   = 0x00C;  // (R/W) exception overhead count, 8 bits
inline constexpr std::uint32_t DWT_SLEEPCNT = 0x010;  // (R/W) sleep count, 8 bits
inline constexpr std::uint32_t DWT_LSUCNT   = 0x014;  // (R/W) load-store count, 8 bits
inline constexpr std::uint32_t DWT_FOLDCNT  = 0x018;  // (R/W) folded-instruction count, 8 bits
inline constexpr std::uint32_t DWT_PCSR     = 0x01C;  // (RO) program counter sample
// Comparator n: DWT_COMP0 + n * DWT_COMP_STRIDE, and MASK and FUNCTION after it.
inline constexpr std::uint32_t DWT_COMP0       = 0x020;  // (R/W) comparator
inline constexpr std::uint32_t DWT_MASK0       = 0x024;  // (R/W) comparator mask
inline constexpr std::uint32_t DWT_FUNCTION0   = 0x028;  // (R/W) comparator function
inline constexpr std::uint32_t DWT_COMP_STRIDE = 0x010;
inline constexpr unsigned DWT_COMPARATORS      = 4;
inline constexpr std::uint32_t DWT_PID4        = 0xFD0;  // (RO) peripheral and component identification,
inline constexpr std::uint32_t DWT_CID3        = 0xFFC;  //      PID4-PID7, PID0-PID3, CID0-CID3

inline constexpr std::uint32_t DWT_CTRL_CYCCNTENA     = 1u << 0;
inline constexpr std::uint32_t DWT_CTRL_NUMCOMP_SHIFT = 28;
inline constexpr std::uint32_t DWT_CTRL_NUMCOMP_MASK  = 0xFu << DWT_CTRL_NUMCOMP_SHIFT;
// POSTPRESET, POSTINIT, CYCTAP, SYNCTAP, PCSAMPLENA and the event and trace enables.
inline constexpr std::uint32_t DWT_CTRL_WRITABLE = 0x007F1FFF;
inline constexpr std::uint32_t DWT_COUNTER8_MASK = 0xFF;  // CPICNT, EXCCNT, SLEEPCNT, LSUCNT, FOLDCNT

inline constexpr std::uint32_t DWT_FUNCTION_FUNCTION_MASK  = 0xFu;  // what a match does; 0: disabled
inline constexpr std::uint32_t DWT_FUNCTION_EMITRANGE      = 1u << 5;
inline constexpr std::uint32_t DWT_FUNCTION_CYCMATCH       = 1u << 7;  // comparator 0 only: match CYCCNT
inline constexpr std::uint32_t DWT_FUNCTION_DATAVMATCH     = 1u << 8;  // comparator 1 only: match data values
inline constexpr std::uint32_t DWT_FUNCTION_LNK1ENA        = 1u << 9;  // (RO) a second linked comparator exists
inline constexpr std::uint32_t DWT_FUNCTION_DATAVSIZE_MASK = 3u << 10;
inline constexpr std::uint32_t DWT_FUNCTION_DATAVADDR_MASK = 0xFFu << 12;  // DATAVADDR0, DATAVADDR1
inline constexpr std::uint32_t DWT_FUNCTION_MATCHED        = 1u << 24;     // (RO) matched since last read
inline constexpr std::uint32_t DWT_MASK_MASK               = 0x1F;         // address bits ignored by the match
