#pragma once
// Core registers of the Cortex-M4F that are not memory-mapped (reached through MRS/MSR and CPS),
// and the EXC_RETURN values an exception handler returns through.
#include <cstdint>

inline constexpr std::uint32_t PRIMASK_PM = 1u << 0;  // 1 blocks every exception of configurable priority

inline constexpr std::uint32_t XPSR_T = 1u << 24;  // Thumb state; the only state the core can run in

// EXC_RETURN: where an exception return goes and which frame it unstacks.
inline constexpr std::uint32_t EXC_RETURN_HANDLER_MSP = 0xFFFFFFF1;  // Handler mode, main stack, basic frame
inline constexpr std::uint32_t EXC_RETURN_THREAD_MSP  = 0xFFFFFFF9;  // Thread mode, main stack, basic frame
inline constexpr std::uint32_t EXC_RETURN_THREAD_PSP  = 0xFFFFFFFD;  // Thread mode, process stack, basic frame
