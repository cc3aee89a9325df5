/*
 * Blinks the LED by polling: led() waits out both halves in delayM, which keeps refreshing the
 * display and serving the console. A carriage return received there runs enter(), which may call
 * led() again, so BlinkCycle counts the nesting. A switch or key only cuts the wait short; acting
 * on it is left to the main loop.
 */
#include "lumapad/sequencer.h"

#include "board/busy_wait.h"
#include "board/led.h"
#include "ledconsole/blink_cycle.h"
#include "ledconsole/commands.h"
#include "ledconsole/console_texts.h"
#include "ledconsole/led_port.h"
#include "ledconsole/led_state.h"
#include "ledconsole/line_editor.h"
#include "lumapad/controller_state.h"
#include "lumapad/display.h"
#include "lumapad/keypad.h"

using namespace lumapad;

namespace {

constexpr int kMsPerWaitStep = 14;  // nominal milliseconds of half-period per wait step
constexpr unsigned kLowByte = 0xFF;

}  // namespace

int ledcolor() {
    const int code = requestedColour();
    // A rejected command gives back color itself, so it is not counted.
    if (code != color) ++count;
    return code;
}

void led() {
    if (color < COLOUR_GREEN || color > COLOUR_WHITE) return;
    const BlinkCycle cycle;
    writeLed(ledPattern(color));
    readValue = static_cast<std::uint8_t>(readLedPort() & kLowByte);
    ssd();
    delayM(delay);
    writeLed(0);
    delayM(delay);  // read again: a change during the on half applies to the off half
}

void sw1() {
    if (!sw1Down()) return;
    ssd();
    // 7 wraps to 1, and 0 also goes to 1.
    color = color % COLOUR_WHITE + 1;
    while (sw1Down()) ssd();
    ++count;
}

void sw2() {
    if (!sw2Down()) return;
    do {
        ssd();
    } while (sw2Down());
    delay = halvedDelay(delay);
}

void delayM(int n) {
    // 1000 gives 71 steps; below 14 there is no wait.
    const int steps = n / kMsPerWaitStep;
    for (int step = 0; step < steps; ++step) {
        busyWaitMillisecond();
        ssd();
        if (consoleCharWaiting()) receiveConsoleChar();
        const bool sw1IsDown = sw1Down();
        const bool sw2IsDown = sw2Down();
        const bool keyIsDown = isKeyPressed() != 0;
        if (sw1IsDown || sw2IsDown || keyIsDown) return;
    }
}
