#include "ledconsole/commands.h"

#include <cstdlib>
#include <cstring>

#include "board/led.h"
#include "ledconsole/console_texts.h"
#include "ledconsole/led_state.h"
#include "ledconsole/line_editor.h"

namespace {

// Colour commands in the order they are tested; each names the colour code of its position + 1.
constexpr const char* kColourCommands[] = {
    "colorgreen", "colorblue", "colorcyan", "colorred", "coloryellow", "colormagenta", "colorwhite",
};

constexpr char kBlinkZero[] = "blink0";
constexpr int kSpeedStart = 5;   // the speed argument follows the five letters of "blink"
constexpr int kSpeedLength = 3;  // characters the speed argument may have
constexpr int kMinuteMs = 60000;
constexpr int kSteadyFrom = 15;  // halving 31 gives this; it becomes 0, a steady light

}  // namespace

bool interpretColourOrBlink() {
    if (std::strstr(temp, "color") != nullptr) {
        color = ledcolor();
    } else if (std::strstr(temp, "blink") != nullptr) {
        delay = ledblink();
    } else {
        return false;
    }
    return true;
}

int namedColour() {
    for (int n = 0; n < COLOUR_WHITE; ++n)
        if (std::strcmp(temp, kColourCommands[n]) == 0) return COLOUR_GREEN + n;
    return COLOUR_OFF;
}

int ledblink() {
    const char* argument = temp + kSpeedStart;
    // A longer argument would not fit str; it is as invalid as one that converts to 0.
    if (std::strlen(argument) > static_cast<std::size_t>(kSpeedLength)) {
        invalidCommand();
        return delay;
    }
    char str[kSpeedLength + 1];
    std::strcpy(str, argument);
    const int k = std::atoi(str);
    if (std::strcmp(temp, kBlinkZero) == 0) return 0;
    if (k != 0) return kMinuteMs / (2 * k);
    invalidCommand();
    return delay;
}

int halvedDelay(int halfPeriod) {
    const int halved = halfPeriod / 2;
    if (halved == kSteadyFrom) return 0;
    if (halved == 0) return kInitialDelay;
    return halved;
}
