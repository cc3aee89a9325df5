#pragma once
// A 4x4 matrix keypad: sixteen keys, each joining one row line to one column line while it is
// pressed. The keypad drives nothing of its own: a pressed key passes on to each joined line what
// the other lines of its group carry, so a driven row pulls a column with only a pull-up to its
// level, two keys of one column join two rows, and two opposite drivers joined through keys meet
// in contention on their nets, as the wires would. Scenario steps `press key K [for DURATION]`
// and `release key K`, an interactive key that taps one for kTap, "keypad" in the state.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "sim/devices/device.h"
#include "sim/time/clock.h"

namespace sim {

class Keypad : public Device {
public:
    static constexpr unsigned kRows = 4;
    static constexpr unsigned kColumns = 4;

    // The keys' labels, row by row, as printed on the keypad.
    static constexpr std::array<std::array<std::string_view, kColumns>, kRows> kLabels{{
        {"1", "2", "3", "A"},
        {"4", "5", "6", "B"},
        {"7", "8", "9", "C"},
        {"*", "0", "#", "D"},
    }};

    static constexpr Time kTap = milliseconds(200);  // how long the interactive key holds a key

    Keypad(std::string name, Clock& clock, std::array<Terminal*, kRows> rows, std::array<Terminal*, kColumns> columns);
    // The device of its part on the board, built from the part's line of the wiring table.
    static std::unique_ptr<Device> build(const PartSite& site);

    // Key by its label; an unknown label throws std::invalid_argument.
    void press(std::string_view label);
    void release(std::string_view label);
    bool pressed(std::string_view label) const;
    // Labels of the keys held down, in keypad order, joined by spaces ("" for none).
    std::string pressedKeys() const;
    // Presses the key now and releases it `hold` of simulated time later.
    void tap(std::string_view label, Time hold = kTap);

    void writeState(json::Object& state) const override;
    std::string status(bool colour) const override;
    std::optional<DeviceAction> parseAction(std::string_view verb, StepWords& words) override;
    std::vector<DeviceKey> keys() override;
    std::vector<std::string> verbs() const override { return {"press", "release"}; }

private:
    struct Key {
        unsigned row;
        unsigned column;
    };
    static Key find(std::string_view label);
    void set(std::string_view label, bool down);
    // Recomputes what each line gets from the lines its pressed keys join it to.
    void update();

    Clock& clock_;
    std::array<Terminal*, kRows> rows_;
    std::array<Terminal*, kColumns> columns_;
    std::array<std::array<bool, kColumns>, kRows> down_{};
    std::array<Subscription, kRows + kColumns> nets_;
    bool updating_ = false;
};

}  // namespace sim
