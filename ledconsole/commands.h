#pragma once
// The colour and blink commands, read from the normalised command in temp.
#include "board/led.h"
#include "ledconsole/console_texts.h"
#include "ledconsole/led_state.h"

// Colour code (1-7) of the colour command temp is exactly, or 0 for none.
int namedColour();

// Each program's colour command: the code temp names, or color after a rejection that sent the
// invalid-command notice and help text.
int ledcolor();
// What both programs' ledcolor do before their own part: the code temp names, or color after
// sending the invalid-command notice and help text.
inline int requestedColour() {
    const int code = namedColour();
    if (code == COLOUR_OFF) {
        invalidCommand();
        return color;
    }
    return code;
}

// A temp that contains "color" is a colour command, else one that contains "blink" a blink
// command: sets color or delay and returns true. False for any other temp.
bool interpretColourOrBlink();

// The half-period the blink command in temp names: 0 for exactly "blink0", otherwise
// 60000 / (2 x speed) for a speed argument of up to three characters that converts to a non-zero
// number. Any other argument sends the invalid-command notice and help text and gives delay
// unchanged.
int ledblink();

// The half-period after one SW2 press: halved, except that 15 becomes 0 (steady) and 0 wraps to
// the initial half-period.
int halvedDelay(int halfPeriod);
