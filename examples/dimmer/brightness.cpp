/*
 * Scales readings to pulse widths, and widths to percentages, in integer arithmetic that rounds
 * down.
 */
#include "examples/dimmer/brightness.h"

#include "board/regs/adc.h"

namespace {
constexpr std::uint32_t kHighestReading = ADC_FULL_SCALE - 1;
constexpr std::uint32_t kPercent = 100;
}  // namespace

std::uint32_t pulseWidth(std::uint32_t reading) {
    if (reading > kHighestReading) reading = kHighestReading;
    // Dividing first would turn every reading below the highest into 0; 2048 gives 2048000 / 4095
    // = 500.
    return reading * kPwmPeriod / kHighestReading;
}

std::uint32_t dutyPercent(std::uint32_t width) { return width * kPercent / kPwmPeriod; }
