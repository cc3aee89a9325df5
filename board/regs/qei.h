#pragma once
// Quadrature encoder interfaces QEI0 and QEI1 (the simulator does not model them).
#include <cstdint>

inline constexpr std::uint32_t QEI0_BASE = 0x4002C000;

inline constexpr std::uint32_t QEICTL    = 0x000;  // (R/W) control
inline constexpr std::uint32_t QEIMAXPOS = 0x00C;  // (R/W) maximum position
