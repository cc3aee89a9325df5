#pragma once
// Coprocessor access control of the Cortex-M4F core (system control space).
#include <cstdint>

inline constexpr std::uint32_t CPACR = 0xE000ED88;  // (R/W) coprocessor access control

inline constexpr std::uint32_t CPACR_CP10_FULL = 3u << 20;  // floating point, full access
inline constexpr std::uint32_t CPACR_CP11_FULL = 3u << 22;  // floating point (double-width ops), full access
