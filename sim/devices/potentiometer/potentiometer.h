#pragma once
// A potentiometer across the board's 3.3 V supply with its wiper on a pin: the wiper holds the
// pin's net at its position's share of the supply (0 % at ground, 100 % at 3.3 V). The wiper is
// taken as a stiff source: a pin's pull-up or pull-down does not load it. Scenario step
// `turn NAME PERCENT[%] [for DURATION]`, an interactive key that takes the position as a line,
// "<name>":{"type":"potentiometer","position_percent":...,"volts":...} in the state.
#include <memory>
#include <string>

#include "sim/devices/device.h"

namespace sim {

class Potentiometer : public Device {
public:
    static constexpr double kLowest = 0;     // percent
    static constexpr double kHighest = 100;  // percent

    // `key`: the interactive key (after Ctrl-A) that takes a new position.
    Potentiometer(std::string name, Terminal& wiper, char key);
    // The device of its part on the board, built from the part's line of the wiring table.
    static std::unique_ptr<Device> build(const PartSite& site);

    // Turns the wiper to `percent` of its travel; outside 0-100 throws std::invalid_argument.
    void turn(double percent);
    double position() const { return position_; }
    double volts() const;

    void writeState(json::Object& state) const override;
    std::string status(bool colour) const override;
    std::optional<DeviceAction> parseAction(std::string_view verb, StepWords& words) override;
    std::vector<DeviceKey> keys() override;
    std::vector<std::string> verbs() const override { return {"turn"}; }

private:
    Terminal& wiper_;
    const char key_;
    const std::string word_;  // the name as a scenario writes it, lower-cased
    double position_ = kLowest;
};

}  // namespace sim
