#pragma once
// Regions of the chip's memory map beyond flash and SRAM (memory_map.h) that hold no registers:
// the internal ROM and the bit-band aliases.
#include <cstdint>

// The internal ROM region. Its contents (boot loader and driver library) are not part of any image
// here; the simulator serves it as reading 0.
inline constexpr std::uint32_t ROM_BASE = 0x01000000;
inline constexpr std::uint32_t ROM_SIZE = 0x01000000;

// Bit-band regions: each word of an alias stands for one bit of the region it aliases, the word
// at alias + 32 * byte offset + 4 * bit.
inline constexpr std::uint32_t SRAM_BITBAND_BASE       = 0x22000000;
inline constexpr std::uint32_t PERIPHERAL_BASE         = 0x40000000;
inline constexpr std::uint32_t PERIPHERAL_BITBAND_BASE = 0x42000000;
inline constexpr std::uint32_t PERIPHERAL_BITBAND_SPAN = 0x00100000;  // bytes of peripherals aliased
