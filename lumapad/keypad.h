#pragma once
// The 4x4 matrix keypad: rows on PE0-PE3 (driven, the selected row low), columns on PC4-PC7 (inputs
// with pull-ups, low where a pressed key joins them to the selected row). Key n = 4 x row + column
// (columns 1-4), so keys 1-16; 0 is no key.

extern int num;  // the column code last read by readkey

// Ports C and E set up, all rows driven low.
void keypad_init();
// 1 while any key is down: all rows low, then a look at the columns. No debouncing.
int isKeyPressed();
// The first row, from row 0, in which exactly one column reads low decides the key; 0 when none
// does. Rows without a key are followed by one busy-wait millisecond.
int readkey();
// One busy-wait millisecond.
void delay_1_Ms();
