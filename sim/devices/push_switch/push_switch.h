#pragma once
// A push switch between a pin and ground: pressed it drives the net low, released it lets go and
// the pin's pull-up (if enabled) brings it back high. Scenario steps `press NAME [for DURATION]`
// and `release NAME`, an interactive key that toggles it, "sw1":{"pressed":...} in the state.
#include <memory>
#include <string>

#include "sim/devices/device.h"

namespace sim {

class PushSwitch : public Device {
public:
    // `key`: the interactive key (after Ctrl-A) that toggles the switch.
    PushSwitch(std::string name, Terminal& contact, char key);
    // The device of its part on the board, built from the part's line of the wiring table.
    static std::unique_ptr<Device> build(const PartSite& site);

    void press();
    void release();
    bool pressed() const { return pressed_; }
    const Terminal& contact() const { return contact_; }

    void writeState(json::Object& state) const override;
    std::string status(bool colour) const override;
    std::optional<DeviceAction> parseAction(std::string_view verb, StepWords& words) override;
    std::vector<DeviceKey> keys() override;
    std::vector<std::string> verbs() const override { return {"press", "release"}; }

private:
    Terminal& contact_;
    const char key_;
    const std::string word_;  // the name as a scenario writes it, lower-cased
    bool pressed_ = false;
};

}  // namespace sim
