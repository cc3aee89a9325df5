#pragma once
// General-purpose timers (16/32-bit).
#include <cstdint>

inline constexpr std::uint32_t TIMER0_BASE = 0x40030000;

inline constexpr std::uint32_t GPTMCFG = 0x000;  // (R/W) configuration
inline constexpr std::uint32_t GPTMCTL = 0x00C;  // (R/W) control

inline constexpr std::uint32_t GPTMCTL_TAEN = 1u << 0;  // timer A enable
