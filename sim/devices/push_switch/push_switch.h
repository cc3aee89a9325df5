#pragma once
// A push switch between a pin and ground (or the 3.3 V supply): pressed it drives the net low
// (high), released it lets go and a pull on the pin, the chip's or a resistor's, brings it back.
// Scenario steps `press NAME [for DURATION]` and `release NAME`, an interactive key that toggles
// it, "sw1":{"pressed":...} in the state (its name lower-cased).
#include <memory>
#include <string>

#include "sim/devices/device.h"

namespace sim {

class PushSwitch : public Device {
public:
    // Its "to" setting for a contact to the supply rather than to ground.
    static constexpr std::string_view kToSupply = "3.3V";

    // `key`: the interactive key (after Ctrl-A) that toggles the switch, 0 for none; `closed`:
    // what the contact puts on the net while pressed.
    PushSwitch(std::string name, Terminal& contact, char key, Drive closed = Drive::Low);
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
    const Drive closed_;
    const std::string word_;  // the name as a scenario writes it, lower-cased
    bool pressed_ = false;
};

}  // namespace sim
