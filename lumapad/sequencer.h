#pragma once
// lumapad's LED sequencer: blink cycles, the switches and the half-period wait that keeps the
// console, the display, the switches and the keypad served. Its ledcolor (declared with the
// shared commands) counts each change of colour.

// One blink cycle of color (nothing for colour 0): lit for delayM(delay), then dark for delayM(delay).
void led();
// SW1 down: next colour at once, counted once the switch is up again.
void sw1();
// SW2 down: once it is up again, the half-period halves.
void sw2();
// n / 14 wait steps of a busy-wait millisecond and a display refresh, serving one console
// character each; ends after the first step that finds a switch or a key down.
void delayM(int n);
