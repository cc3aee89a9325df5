/*
 * Holds the settings that commands and switches change and blink cycles read.
 */
#include "ledconsole/led_state.h"

int color;
int delay = kInitialDelay;
