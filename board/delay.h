#pragma once
// Waits n busy-wait milliseconds, one after the other; n of 0 or less returns at once.
void delayMs(int n);
