#pragma once
// The LED settings both consoles keep: the colour code and the blink half-period.

inline constexpr int kInitialDelay = 1000;

extern int color;  // colour code 0-7; 0 until a command or SW1 sets a colour
extern int delay;  // half of a blink cycle in nominal milliseconds; 0 or less waits not at all
