#pragma once
// A plain voltage source between a pin and ground, as a bench supply or a sensor's output would
// be: it holds the pin's net at its voltage, 0 V to the supply's 3.3 V (the pin's limit). Scenario
// step `set voltage NAME VOLTS [for DURATION]` (1.2V, 1200mV), an interactive key that takes the
// voltage as a line, "<name>":{"type":"voltage_source","volts":...} in the state.
#include <memory>
#include <string>

#include "sim/devices/device.h"

namespace sim {

class VoltageSource : public Device {
public:
    // `key`: the interactive key (after Ctrl-A) that takes a new voltage.
    VoltageSource(std::string name, Terminal& output, char key);
    // The device of its part on the board, built from the part's line of the wiring table.
    static std::unique_ptr<Device> build(const PartSite& site);

    // Outside 0 V to the supply throws std::invalid_argument.
    void set(double volts);
    double volts() const { return volts_; }

    void writeState(json::Object& state) const override;
    std::string status(bool colour) const override;
    std::optional<DeviceAction> parseAction(std::string_view verb, StepWords& words) override;
    std::vector<DeviceKey> keys() override;
    std::vector<std::string> verbs() const override { return {"set"}; }

private:
    Terminal& output_;
    const char key_;
    const std::string word_;  // the name as a scenario writes it, lower-cased
    double volts_ = 0;
};

}  // namespace sim
