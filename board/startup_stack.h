#pragma once
// Size of the main stack the start-up module reserves (`pui32Stack`), from which main runs.
#include <cstdint>

inline constexpr std::uint32_t STARTUP_STACK_BYTES = 512;
