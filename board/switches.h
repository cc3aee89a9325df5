#pragma once
// Push switches on Port F, active low with pull-ups: a switch is down while its GPIODATA bit reads 0.
#include <cstdint>

#include "board/regs/gpio.h"

inline constexpr std::uint32_t SW1 = GPIO_PIN(4);  // PF4
inline constexpr std::uint32_t SW2 = GPIO_PIN(0);  // PF0, commit-protected: unlock GPIOCR before enabling it

// True when the switch on bit reads down in the Port F GPIODATA value data.
constexpr bool switchDown(std::uint32_t data, std::uint32_t bit) { return (data & bit) == 0; }
