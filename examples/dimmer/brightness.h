#pragma once
// From a reading of the potentiometer to the LED's pulse width.
#include <cstdint>

inline constexpr std::uint32_t kPwmPeriod = 1000;  // PWM clocks: 1 kHz from the 1 MHz PWM clock

// The pulse width for a 12-bit reading: its share of the period (0 for 0, the whole for 4095).
std::uint32_t pulseWidth(std::uint32_t reading);
// The width as a whole percentage of the period, rounded down.
std::uint32_t dutyPercent(std::uint32_t width);
