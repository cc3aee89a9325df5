#pragma once
// A probe on every chip pin, as a test bench would have: it drives a pin's net high or low or
// lets go of it, and reads every pin's level and the function the chip has set it to. Scenario
// steps `set PIN low|high`, `float PIN`, `expect pin PIN high|low|z [within DURATION]`; an
// interactive key that takes the same as a line (`PB0 low`, `PB0 float`); "pins" in the state.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "sim/devices/device.h"

namespace sim {

class PinProbe : public Device {
public:
    using NetOf = std::function<Net&(PinId)>;
    using FunctionOf = std::function<std::string(PinId)>;

    PinProbe(std::string name, const NetOf& netOf, FunctionOf functionOf);
    // The device of its part on the board, built from the part's line of the wiring table.
    static std::unique_ptr<Device> build(const PartSite& site);

    // Drive::None lets go of the pin.
    void drive(PinId pin, Drive drive);
    Level level(PinId pin) const { return nets_[pin.index()]->level(); }

    void writeState(json::Object& state) const override;
    std::optional<DeviceAction> parseAction(std::string_view verb, StepWords& words) override;
    std::optional<DeviceExpectation> parseExpectation(std::string_view what, StepWords& words) override;
    std::vector<DeviceKey> keys() override;
    std::vector<std::string> verbs() const override { return {"set", "float"}; }
    std::vector<std::string> expectations() const override { return {"pin"}; }

private:
    std::array<Net*, PinId::kCount> nets_{};
    std::array<Net::Party, PinId::kCount> parties_{};
    FunctionOf functionOf_;
};

}  // namespace sim
