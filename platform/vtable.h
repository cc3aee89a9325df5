#pragma once
// The driver library's RAM copy of the vector table: one entry for each of the chip's vectors,
// on the 1,024-byte boundary a relocated vector table needs.
#include <cstdint>

inline constexpr unsigned kVectorCount = 155;

extern "C" std::uint32_t g_pfnRAMVectors[kVectorCount];
