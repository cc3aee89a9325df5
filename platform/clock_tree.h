#pragma once
// The system clock that the run-mode clock configuration registers select.
#include <cstdint>

// System clock in Hz for the given RCC and RCC2 values. RCC2 rules while its USERCC2 bit is set,
// else RCC; with the PLL bypassed the oscillator feeds the system divider directly (used only
// when USESYSDIV is set), otherwise the PLL's 400 MHz output does, halved unless RCC2 DIV400 is
// set. An oscillator source without a known frequency gives 0.
std::uint32_t systemClockHz(std::uint32_t rcc, std::uint32_t rcc2);
