#pragma once
// A net of its own for a device under test, with a driver on it and the device's terminal.
#include "sim/devices/device.h"
#include "sim/time/clock.h"
#include "sim/wires/net.h"

namespace sim::test {

struct TestLine {
    explicit TestLine(Clock& clock, PinId pin = {'B', 5})
        : net(clock, pin.name()), driver(net.attach("driver")), pin(pin) {}
    Net net;
    Net::Party driver;
    PinId pin;
    Terminal terminal{pin, net, net.attach("part"), [] { return true; }};
    void drive(Drive d) { net.set(driver, d); }
};

}  // namespace sim::test
