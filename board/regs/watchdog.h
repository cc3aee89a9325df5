#pragma once
// Watchdog timers 0 and 1. Watchdog 0 runs from the system clock, Watchdog 1 from the precision
// internal oscillator; both raise the one watchdog interrupt.
#include <cstdint>

inline constexpr std::uint32_t WATCHDOG0_BASE = 0x40000000;
inline constexpr std::uint32_t WATCHDOG1_BASE = 0x40001000;
inline constexpr std::uint32_t WATCHDOG_IRQ   = 18;  // NVIC interrupt number of both

inline constexpr std::uint32_t WDTLOAD      = 0x000;  // (R/W) load: written, the count restarts from it
inline constexpr std::uint32_t WDTVALUE     = 0x004;  // (RO) the current count
inline constexpr std::uint32_t WDTCTL       = 0x008;  // (R/W) control
inline constexpr std::uint32_t WDTICR       = 0x00C;  // (WO) any write clears the interrupt and reloads
inline constexpr std::uint32_t WDTRIS       = 0x010;  // (RO) raw interrupt status
inline constexpr std::uint32_t WDTMIS       = 0x014;  // (RO) masked interrupt status
inline constexpr std::uint32_t WDTTEST      = 0x418;  // (R/W) test
inline constexpr std::uint32_t WDTLOCK      = 0xC00;  // (R/W) lock; reads 1 while locked
inline constexpr std::uint32_t WDTPeriphID4 = 0xFD0;  // (RO) peripheral identification 4..7, then 0..3
inline constexpr std::uint32_t WDTPeriphID5 = 0xFD4;
inline constexpr std::uint32_t WDTPeriphID6 = 0xFD8;
inline constexpr std::uint32_t WDTPeriphID7 = 0xFDC;
inline constexpr std::uint32_t WDTPeriphID0 = 0xFE0;
inline constexpr std::uint32_t WDTPeriphID1 = 0xFE4;
inline constexpr std::uint32_t WDTPeriphID2 = 0xFE8;
inline constexpr std::uint32_t WDTPeriphID3 = 0xFEC;
inline constexpr std::uint32_t WDTPCellID0  = 0xFF0;  // (RO) PrimeCell identification 0..3
inline constexpr std::uint32_t WDTPCellID1  = 0xFF4;
inline constexpr std::uint32_t WDTPCellID2  = 0xFF8;
inline constexpr std::uint32_t WDTPCellID3  = 0xFFC;

inline constexpr std::uint32_t WDTCTL_INTEN    = 1u << 0;   // counter and interrupt on; only a reset clears it
inline constexpr std::uint32_t WDTCTL_RESEN    = 1u << 1;   // the second time-out resets the chip
inline constexpr std::uint32_t WDTCTL_INTTYPE  = 1u << 2;   // 1: the interrupt is a non-maskable interrupt
inline constexpr std::uint32_t WDTCTL_WRC      = 1u << 31;  // (RO, Watchdog 1) 1: no write in progress
inline constexpr std::uint32_t WDTCTL_WRITABLE = WDTCTL_INTEN | WDTCTL_RESEN | WDTCTL_INTTYPE;

inline constexpr std::uint32_t WDTRIS_WDTRIS = 1u << 0;  // the counter has reached 0
inline constexpr std::uint32_t WDTMIS_WDTMIS = 1u << 0;  // the same, while INTEN is set

inline constexpr std::uint32_t WDTTEST_STALL = 1u << 8;  // stop counting while the debugger halts the core

inline constexpr std::uint32_t WDT_LOCK_KEY   = 0x1ACCE551;  // written to WDTLOCK, unlocks; any other value locks
inline constexpr std::uint32_t WDTLOCK_LOCKED = 0x1;

inline constexpr std::uint32_t WDTLOAD_RESET = 0xFFFFFFFF;

// Identification: an ARM PrimeCell watchdog.
inline constexpr std::uint32_t WDT_PERIPH_ID[8] = {0x05, 0x18, 0x18, 0x01, 0x00, 0x00, 0x00, 0x00};  // ID0..ID7
inline constexpr std::uint32_t WDT_PCELL_ID[4]  = {0x0D, 0xF0, 0x05, 0xB1};
