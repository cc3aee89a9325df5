#pragma once
// What every device on the board has in common: a name, as the wiring table gives it; its
// terminals, the ends of its connections to the board's nets; and what it brings to the front
// ends: its part of the state report and of the interactive status line, its scenario steps
// and its interactive keys. A new device is a new folder, with a `build` that makes it from its
// part's line of the board's wiring table (sim/board/wiring.cpp), and that line; the front ends find
// it through this interface.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/events/signal.h"
#include "sim/json/json.h"
#include "sim/time/clock.h"
#include "sim/wires/net.h"
#include "sim/wires/pin.h"

namespace sim {

class PartSite;  // where the board puts a device (sim/devices/part.h)

// One connection of a device to a net: the device drives it through its own party on the net
// and reads the net's level.
class Terminal {
public:
    // `pin`: the chip pin the wire goes to; `function`: the GPIOPCTL code the terminal needs on
    // it (0: plain GPIO); `routed`: whether that pin is set to that function.
    Terminal(PinId pin, std::uint32_t function, Net& net, Net::Party party, std::function<bool()> routed)
        : pin_(pin), function_(function), net_(net), party_(party), routed_(std::move(routed)) {}
    // A plain GPIO connection.
    Terminal(PinId pin, Net& net, Net::Party party, std::function<bool()> routed)
        : Terminal(pin, 0, net, party, std::move(routed)) {}
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void drive(Drive drive) { net_.set(party_, drive); }
    // Holds the net at a voltage, as a potentiometer's wiper or a voltage source does.
    void hold(double volts) { net_.setVoltage(party_, volts); }
    Drive othersDrive() const { return net_.othersDrive(party_); }
    PinId pin() const { return pin_; }
    std::uint32_t function() const { return function_; }
    Net& net() const { return net_; }
    bool high() const { return net_.high(); }
    bool routed() const { return routed_(); }

private:
    const PinId pin_;
    const std::uint32_t function_;
    Net& net_;
    const Net::Party party_;
    std::function<bool()> routed_;
};

// The words of a scenario step after its verb, as the scenario reader hands them to a device.
// Each call throws std::invalid_argument with a message when the next word is not what it asks.
class StepWords {
public:
    virtual ~StepWords() = default;
    virtual bool done() const = 0;
    // The next word, lower-cased, without taking it; nullopt at the end or before quoted text.
    virtual std::optional<std::string> peek() const = 0;
    // The word `ahead` places after the next one, the same way (0: the next); for a step whose
    // second word says whose it is. Words that cannot be looked at that far read nullopt.
    virtual std::optional<std::string> peekAhead(std::size_t ahead) const { return ahead == 0 ? peek() : std::nullopt; }
    virtual std::string word(const char* what) = 0;    // a plain word, lower-cased
    virtual std::string quoted(const char* what) = 0;  // text in double quotes, escapes resolved
    virtual std::string token(const char* what) = 0;   // a word as written, or quoted text
};

// A step that acts on the board: `start` at once, and for a step held `for DURATION`, `end`
// after that time (a step without `end` cannot be held).
struct DeviceAction {
    std::function<void()> start;
    std::function<void()> end = {};
};

// A step that checks the board: `expect WHAT ... [within DURATION]`.
struct DeviceExpectation {
    std::string expected;  // for the message: "the LED green", "console text \"ok\""
    // Starts a check; the predicate it returns says whether what is expected has held at some
    // moment since.
    std::function<std::function<bool()>()> watch;
    // What the board shows instead, for the message: ", it shows red"; and since when, if known.
    std::function<std::string()> shown;
    std::function<std::optional<Time>()> since = {};
    std::function<void()> met = {};  // once it held
};

// A key of the interactive mode, after the prefix Ctrl-A. A key that takes a character or a line
// hands the next key, or the text typed up to Enter, to `act`, which returns a message for the
// status line.
struct DeviceKey {
    enum class Takes { Nothing, Character, Line };
    char key;
    std::string help;  // "1 SW1", "g PIN low|high|float"
    Takes takes = Takes::Nothing;
    std::function<std::string(const std::string& argument)> act;
};

class Device {
public:
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const std::string& name() const { return name_; }

    // Adds the device's members to the state report.
    virtual void writeState(json::Object&) const {}
    // Its part of the status line; empty: none. `colour`: whether ANSI colours may be used.
    virtual std::string status(bool /*colour*/) const { return {}; }
    // What it shows drawn as rows of text (UTF-8, every row as wide as the first), for a terminal
    // to put above the status line; empty: nothing to draw.
    virtual std::vector<std::string> picture() const { return {}; }
    // The step that `verb` (lower-cased) and the words after it make, or nullopt when the step
    // is not this device's; a step that is the device's but is wrong throws std::invalid_argument.
    virtual std::optional<DeviceAction> parseAction(std::string_view /*verb*/, StepWords&) { return std::nullopt; }
    // The same for `expect WHAT ...`.
    virtual std::optional<DeviceExpectation> parseExpectation(std::string_view /*what*/, StepWords&) {
        return std::nullopt;
    }
    virtual std::vector<DeviceKey> keys() { return {}; }
    // The verbs and expectations it brings, for the messages about unknown steps: "press, release".
    virtual std::vector<std::string> verbs() const { return {}; }
    virtual std::vector<std::string> expectations() const { return {}; }

    // Emitted when what the device shows changes at a moment when none of its nets does (a digit
    // fading from the eye), so that whoever waits for it looks again at that very moment.
    Signal<> shownChanged;

protected:
    explicit Device(std::string name) : name_(std::move(name)) {}

private:
    std::string name_;
};

}  // namespace sim
