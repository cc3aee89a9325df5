#pragma once
// The keypad's commands: key 1 toggles pause, key 2 toggles between stop and start.

extern int key;  // the key last decoded; its action repeats when no key is down at the next call
extern int s;    // key 2's state: 0 idle, 1 stopped by key 2, 2 start requested

// Reads the key that is down, waits for every key to go up (refreshing the display) and acts on
// the key; then holds a paused or stopped LED.
void keypad_blink();
