// lumapad: the LED console with keypad and display. Console commands, the two switches and keypad
// keys 1 and 2 drive the LED; the display shows the colour-change counter, a 0 and the colour.
// Everything is polled from one loop, and from the wait steps of the LED's half-periods.
#include <cstring>

#include "ledconsole/blink_cycle.h"
#include "ledconsole/commands.h"
#include "ledconsole/console_texts.h"
#include "ledconsole/led_port.h"
#include "ledconsole/led_state.h"
#include "ledconsole/line_editor.h"
#include "lumapad/controller_state.h"
#include "lumapad/display.h"
#include "lumapad/keypad.h"
#include "lumapad/keypad_commands.h"
#include "lumapad/sequencer.h"

using namespace lumapad;

namespace {

bool running() { return pause == 0 && stop == 0; }

// The normalised command's effect; the first test that holds wins.
void interpret() {
    if (interpretColourOrBlink()) return;
    if (std::strcmp(temp, "pause") == 0) {
        if (stop == 0) pause = 1;
    } else if (std::strcmp(temp, "resume") == 0) {
        if (stop == 0) pause = 0;
    } else if (std::strcmp(temp, "stop") == 0) {
        stopController();
    } else if (std::strcmp(temp, "start") == 0) {
        if (pause == 0) startController();
    } else {
        invalidCommand();
    }
}

}  // namespace

void enter() {
    removewhitespace();
    interpret();
    emptycmdbuf();
    sendText(kPrompt);
    if (running() && BlinkCycle::mayStart()) led();
    ssd();
    pause_ex();
    stop_ex();
}

int main() {
    in = 0;
    setUpLedPort();
    routeConsolePins();
    keypad_init();
    SSD_init();
    configureConsoleUart();
    instruction();
    sendText(kFirstPrompt);

    for (;;) {
        if (!consoleCharWaiting()) {
            sw1();
            sw2();
            if (running()) led();
            pause_ex();
            stop_ex();
            if (isKeyPressed() != 0) keypad_blink();
        } else {
            receiveConsoleChar();
            sw1();
            sw2();
            ssd();
        }
    }
}
