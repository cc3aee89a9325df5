#pragma once
// A push switch between a pin and ground: pressed it drives the net low, released it lets go and
// the pin's pull-up (if enabled) brings it back high.
#include <string>

#include "sim/devices/device.h"

namespace sim {

class PushSwitch : public Device {
public:
    PushSwitch(std::string name, Terminal& contact) : Device(std::move(name)), contact_(contact) {}

    void press() {
        pressed_ = true;
        contact_.drive(Drive::Low);
    }
    void release() {
        pressed_ = false;
        contact_.drive(Drive::None);
    }
    bool pressed() const { return pressed_; }
    const Terminal& contact() const { return contact_; }

private:
    Terminal& contact_;
    bool pressed_ = false;
};

}  // namespace sim
