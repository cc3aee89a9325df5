#pragma once
// A push switch between a pin and ground: pressed it drives the pin low, released it lets go and
// the pin's pull-up (if enabled) brings it back high.
#include "sim/peripherals/gpio/gpio_port.h"

namespace sim {

class PushSwitch {
public:
    PushSwitch(GpioPort& port, unsigned pin) : port_(port), pin_(pin) {}
    PushSwitch(const PushSwitch&) = delete;
    PushSwitch& operator=(const PushSwitch&) = delete;

    void press() {
        pressed_ = true;
        port_.drive(pin_, false);
    }
    void release() {
        pressed_ = false;
        port_.drive(pin_, std::nullopt);
    }
    bool pressed() const { return pressed_; }

    GpioPort& port() const { return port_; }
    unsigned pin() const { return pin_; }

private:
    GpioPort& port_;
    const unsigned pin_;
    bool pressed_ = false;
};

}  // namespace sim
