/*
 * Turns a key press into a change of the controller's state: it decodes the key, waits for its
 * release, updates pause or s, then applies s and holds the LED.
 */
#include "lumapad/keypad_commands.h"

#include "board/delay.h"
#include "lumapad/controller_state.h"
#include "lumapad/display.h"
#include "lumapad/keypad.h"

using namespace lumapad;

int key;
int s;

namespace {

constexpr int kPauseKey = 1;
constexpr int kStopStartKey = 2;
constexpr int kKeySettleMs = 100;

enum StopStart { kIdle = 0, kStoppedByKey = 1, kStartRequested = 2 };

}  // namespace

void keypad_blink() {
    if (isKeyPressed() == 1) {
        key = readkey();
        delayMs(kKeySettleMs);
    }
    while (isKeyPressed() == 1) ssd();

    if (key == kPauseKey) {
        if (stop == 0) pause = (pause + 1) % 2;
    } else if (key == kStopStartKey) {
        // 0 and 2 become 1, and 1 becomes 2, so presses alternate stop and start.
        s = s % 2 + 1;
    }

    if (s == kStoppedByKey) {
        stopController();
    } else if (s == kStartRequested && pause == 0) {
        startController();
        s = kIdle;
    }
    pause_ex();
    stop_ex();
}
