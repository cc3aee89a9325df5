#pragma once
// Port F as the LED consoles use it (the RGB LED and the two switches) and the console's UART0.
#include <cstdint>

// Port F by register writes: clock, unlock and commit PF0, LED pins out, PF0-PF4 digital, pull-ups
// on the switches. Nothing waits for the port's clock.
void setUpLedPort();
// UART0 and Port A clocked, PA0 and PA1 carrying UART0.
void routeConsolePins();
// UART0 at 115200 baud, 8N1, from the system clock, FIFOs on, enabled.
void configureConsoleUart();

// Writes an LED pattern to Port F GPIODATA (0 darkens the LED) and reads Port F back.
void writeLed(std::uint32_t pattern);
std::uint32_t readLedPort();

// True while the switch reads down, from a fresh read of Port F.
bool sw1Down();
bool sw2Down();
