#pragma once
// Timer 0A as a square-wave generator on PB6 (T0CCP0): PWM mode, half of each period high.
#include <cstdint>

void setUpSquareWave();
// A period of `clocks` system clocks (2 to 2^24); the output restarts with it.
void setSquareWavePeriod(std::uint32_t clocks);
