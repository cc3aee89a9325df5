#pragma once
// lumaterm's own routines beside the shared console: the colour command without a counter, blink
// cycles without display, the switches acting on release, and the half-period wait.

// One blink cycle of color (nothing for colour 0).
void led();
// SW1 down: after 100 busy-wait milliseconds and the release, the next colour.
void sw1();
// SW2 down: after 100 busy-wait milliseconds and the release, the half-period halves.
void sw2();
// n / 2 wait steps of a busy-wait millisecond, serving one console character each; ends after the
// first step that finds a switch down.
void delayM(int n);
