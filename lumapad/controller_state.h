#pragma once
// lumapad's LED controller beyond the shared colour and half-period: the colour-change counter, the
// pause and stop flags, the latched LED pattern, and the routines that hold a paused or stopped LED.
#include <cstdint>

// In a namespace of their own: the host's C library has a pause() function.
namespace lumapad {

extern int count;               // colour changes, shown on the display
extern int pause;               // 1 while paused
extern int stop;                // 1 while stopped; never together with pause
extern std::uint8_t readValue;  // Port F as read back when led() last lit the LED

}  // namespace lumapad

// Paused (and not stopped): relights readValue and refreshes the display.
void pause_ex();
// Stopped: darkens the LED and refreshes the display.
void stop_ex();

// The console command "stop" and the keypad's stop: dark, colour 0, counter 0, not paused.
void stopController();
// The console command "start" and the keypad's start: running green at the initial half-period.
void startController();
