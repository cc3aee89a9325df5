/*
 * Moves the LED controller between running, paused and stopped by setting flags and shared
 * settings; pause_ex and stop_ex then hold the LED as the flags say.
 */
#include "lumapad/controller_state.h"

#include "board/led.h"
#include "ledconsole/led_port.h"
#include "ledconsole/led_state.h"
#include "lumapad/display.h"

using namespace lumapad;

namespace lumapad {

int count;
int pause;
int stop;
std::uint8_t readValue;

}  // namespace lumapad

void pause_ex() {
    if (stop != 0 || pause != 1) return;
    writeLed(readValue);
    ssd();
}

void stop_ex() {
    if (stop != 1) return;
    writeLed(0);
    ssd();
}

void stopController() {
    stop = 1;
    count = 0;
    // A stop also ends a pause, so a later start is not refused.
    pause = 0;
    color = COLOUR_OFF;
}

void startController() {
    stop = 0;
    color = COLOUR_GREEN;
    delay = kInitialDelay;
    count = 1;
}
