#pragma once
// The chip's on-chip memories. The linker script takes these values too (the firmware build
// passes them to the linker), so the images and the simulator share one memory map.
#include <cstdint>

inline constexpr std::uint32_t FLASH_BASE = 0x00000000;  // 256 KB of flash
inline constexpr std::uint32_t FLASH_SIZE = 0x00040000;
inline constexpr std::uint32_t SRAM_BASE  = 0x20000000;  // 32 KB of SRAM
inline constexpr std::uint32_t SRAM_SIZE  = 0x00008000;
