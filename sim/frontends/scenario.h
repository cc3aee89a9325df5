#pragma once
// Scenarios: a board session written down as timed steps, one per line, that boardsim --script
// runs and checks.
//
//   # comment (also after a step)
//   wait 250ms                        run the board for a while
//   reset                             a system reset, as the reset button gives it
// Every other step is a device's (sim/devices): `type "TEXT"`, `press SW1 [for 200ms]`,
// `release SW1`, `set PB0 low`, `float PB0`, and `expect led green [within 2s]`,
// `expect console "text" [within 1s]`, `expect pin PB0 high [within 1ms]`.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/devices/device.h"
#include "sim/frontends/duration.h"

namespace sim::front {

struct Step {
    enum class Kind { Wait, Reset, Act, Expect };
    Kind kind = Kind::Wait;
    int line = 0;
    Duration duration;               // wait: how long; act: hold time (0: not held)
    std::optional<Duration> within;  // expect: how long to wait for it
    DeviceAction action;             // act: what a device does
    DeviceExpectation expectation;   // expect: what a device checks
};

// The devices whose steps a scenario may use; their steps act on these very devices.
using Devices = std::vector<std::unique_ptr<Device>>;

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
Scenario parseScenario(const std::string& text, const std::string& name, const Devices& devices);
// Reads and parses a regular file of at most kLargestScenario bytes; a file that cannot be read
// throws ScenarioError too.
Scenario loadScenario(const std::string& path, const Devices& devices);

}  // namespace sim::front
