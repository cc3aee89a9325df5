#pragma once
// Scenarios: a board session written down as timed steps, one per line, that boardsim --script
// runs and checks.
//
//   # comment (also after a step)
//   wait 250ms                        run the board for a while
//   type "color red\r"                type text on the console (escapes \r \n \t \\ \" \xHH)
//   press SW1                         hold a switch down (SW1 or SW2)
//   release SW1
//   press SW2 for 200ms               press, hold for the time, release
//   press key 5 [for 100ms] / release key 5      a keypad key ("#" and "*" in quotes)
//   expect led green [within 2s]      the LED shows the colour (now, or at some moment within)
//   expect console "text" [within 1s] the console output, after the last match, holds the text
//   expect display "1004" [within 1s] the seven-segment digits
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/frontends/duration.h"

namespace sim::front {

struct Step {
    enum class Kind { Wait, Type, Press, Release, PressKey, ReleaseKey, ExpectLed, ExpectConsole, ExpectDisplay };
    Kind kind = Kind::Wait;
    int line = 0;
    Duration duration;               // wait: how long; press: hold time (0: stays pressed)
    std::optional<Duration> within;  // expect: how long to wait for it
    std::string text;                // typed bytes, console text, key name or display digits
    int value = 0;                   // switch 1 or 2, colour code
};

struct Scenario {
    std::string name;  // the file, for messages
    std::vector<Step> steps;
};

// A line that is not a step; what() is "file:line: message".
struct ScenarioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Far larger than any scenario written by hand.
inline constexpr std::size_t kLargestScenario = 1024 * 1024;

// A scenario without a single step is refused too. A UTF-8 byte order mark may precede the text.
Scenario parseScenario(const std::string& text, const std::string& name);
// Reads and parses a regular file of at most kLargestScenario bytes; a file that cannot be read
// throws ScenarioError too.
Scenario loadScenario(const std::string& path);

}  // namespace sim::front
