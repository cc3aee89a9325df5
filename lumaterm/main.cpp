// lumaterm: the LED console cut down to the colour and blink commands and the two switches. Every
// pass of its loop runs one blink cycle; the switches act once they are released.
#include "board/busy_wait.h"
#include "board/delay.h"
#include "board/led.h"
#include "ledconsole/blink_cycle.h"
#include "ledconsole/commands.h"
#include "ledconsole/console_texts.h"
#include "ledconsole/led_port.h"
#include "ledconsole/led_state.h"
#include "ledconsole/line_editor.h"
#include "lumaterm/lumaterm.h"

namespace {

constexpr char kOverflowNotice[] = "\n \r> Overflow \n \r";
constexpr int kMsPerWaitStep = 2;    // nominal milliseconds of half-period per wait step
constexpr int kReleaseWaitMs = 100;  // wait after a press is seen, before polling for its release

// A line that names neither command: the overflow notice when it reached the line limit, where
// the end of what was typed may be lost, else the invalid-command notice and the help text.
void rejectLine() {
    if (in < kLineLimit) {
        invalidCommand();
        return;
    }
    sendCopy(kOverflowNotice);
}

}  // namespace

int ledcolor() { return requestedColour(); }

void enter() {
    removewhitespace();
    if (!interpretColourOrBlink()) rejectLine();
    emptycmdbuf();
    sendText(kPrompt);
    if (BlinkCycle::mayStart()) led();
}

void led() {
    if (color < COLOUR_GREEN || color > COLOUR_WHITE) return;
    const BlinkCycle cycle;
    writeLed(ledPattern(color));
    delayM(delay);
    writeLed(0);
    delayM(delay);  // read again: a change during the on half applies to the off half
}

void sw1() {
    if (!sw1Down()) return;
    delayMs(kReleaseWaitMs);
    while (sw1Down()) {}
    color = color % COLOUR_WHITE + 1;
}

void sw2() {
    if (!sw2Down()) return;
    delayMs(kReleaseWaitMs);
    while (sw2Down()) {}
    delay = halvedDelay(delay);
}

void delayM(int n) {
    const int steps = n / kMsPerWaitStep;
    for (int step = 0; step < steps; ++step) {
        busyWaitMillisecond();
        if (consoleCharWaiting()) receiveConsoleChar();
        const bool sw1IsDown = sw1Down();
        const bool sw2IsDown = sw2Down();
        if (sw1IsDown || sw2IsDown) return;
    }
}

int main() {
    in = 0;
    setUpLedPort();
    routeConsolePins();
    configureConsoleUart();
    instruction();
    sendText(kFirstPrompt);

    for (;;) {
        if (consoleCharWaiting()) receiveConsoleChar();
        sw1();
        sw2();
        led();
    }
}
