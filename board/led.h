#pragma once
// RGB LED on Port F: PF1 red, PF2 blue, PF3 green, each lit while its GPIODATA bit is 1.
#include <cstdint>

#include "board/regs/gpio.h"

inline constexpr std::uint32_t LED_RED   = GPIO_PIN(1);  // PF1
inline constexpr std::uint32_t LED_BLUE  = GPIO_PIN(2);  // PF2
inline constexpr std::uint32_t LED_GREEN = GPIO_PIN(3);  // PF3
inline constexpr std::uint32_t LED_PINS  = LED_RED | LED_BLUE | LED_GREEN;

// Colour codes shared by every program.
inline constexpr int COLOUR_OFF     = 0;
inline constexpr int COLOUR_GREEN   = 1;
inline constexpr int COLOUR_BLUE    = 2;
inline constexpr int COLOUR_CYAN    = 3;
inline constexpr int COLOUR_RED     = 4;
inline constexpr int COLOUR_YELLOW  = 5;
inline constexpr int COLOUR_MAGENTA = 6;
inline constexpr int COLOUR_WHITE   = 7;
inline constexpr int COLOUR_COUNT   = 8;

// Port F GPIODATA value that lights each colour code; writing one replaces the whole register.
// Code 0 has no pattern of its own: the LED is switched off by writing 0.
inline constexpr std::uint32_t kLedPatterns[COLOUR_COUNT] = {
    0,                               // off
    LED_GREEN,                       // green   0x08
    LED_BLUE,                        // blue    0x04
    LED_BLUE | LED_GREEN,            // cyan    0x0C
    LED_RED,                         // red     0x02
    LED_RED | LED_GREEN,             // yellow  0x0A
    LED_RED | LED_BLUE,              // magenta 0x06
    LED_RED | LED_BLUE | LED_GREEN,  // white   0x0E
};

// LED pattern of a colour code; codes outside 0-7 light nothing.
constexpr std::uint32_t ledPattern(int code) {
    return code >= COLOUR_OFF && code < COLOUR_COUNT ? kLedPatterns[code] : 0;
}
