#pragma once
// The busy-wait millisecond: an empty counting loop of kBusyWaitIterations iterations, taken as
// one millisecond at the 16 MHz reset clock. All waits of the LED programs are counted in it.

inline constexpr int kBusyWaitIterations = 3180;

// On the chip: the counting loop itself (busy_wait.cpp). On the host: the board model's stand-in,
// which advances model time by what the loop takes on the chip.
void busyWaitMillisecond();
