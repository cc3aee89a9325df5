#pragma once
// The four-digit multiplexed seven-segment display: segments a-g and the point on PB0-PB7, digit
// selects on PA7 (first digit) to PA4 (last). It shows the counter's tens and units, a 0 and the
// colour code, one digit at a time; the colour digit stays lit between refreshes.

// Ports A and B clocked, PA4-PA7 and PB0-PB7 digital GPIO outputs.
void SSD_init();
// Writes the segment pattern of digit 0-9 to Port B; any other value leaves Port B as it is.
void displaySSD(int count);
// One refresh of the four digits, two busy-wait milliseconds each; wraps the counter at 100.
void ssd();
