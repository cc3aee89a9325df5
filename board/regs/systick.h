#pragma once
// SysTick timer of the Cortex-M4 core (system control space).
#include <cstdint>

inline constexpr std::uint32_t SYSTICK_BASE = 0xE000E010;

inline constexpr std::uint32_t STCTRL    = 0x0;  // (R/W) control and status
inline constexpr std::uint32_t STRELOAD  = 0x4;  // (R/W) reload value, 24 bits
inline constexpr std::uint32_t STCURRENT = 0x8;  // (R/WC) current value; any write clears it

inline constexpr std::uint32_t STCTRL_ENABLE  = 1u << 0;
inline constexpr std::uint32_t STCTRL_INTEN   = 1u << 1;
inline constexpr std::uint32_t STCTRL_CLK_SRC = 1u << 2;   // 1 = system clock
inline constexpr std::uint32_t STCTRL_COUNT   = 1u << 16;  // counted to 0 since last read
inline constexpr std::uint32_t STRELOAD_MASK  = 0x00FFFFFF;
