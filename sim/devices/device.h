#pragma once
// What every device on the board has in common: a name, as the wiring table gives it, and its
// terminals, the ends of its connections to the board's nets.
#include <functional>
#include <string>
#include <utility>

#include "sim/board/net.h"
#include "sim/board/pin.h"

namespace sim {

// One connection of a device to a net: the device drives it through its own party on the net
// and reads the net's level.
class Terminal {
public:
    // `pin`: the chip pin the wire goes to; `routed`: whether that pin is set to the function
    // this terminal needs.
    Terminal(PinId pin, Net& net, Net::Party party, std::function<bool()> routed)
        : pin_(pin), net_(net), party_(party), routed_(std::move(routed)) {}
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void drive(Drive drive) { net_.set(party_, drive); }
    Drive driving() const { return net_.drive(party_); }
    Drive othersDrive() const { return net_.othersDrive(party_); }
    PinId pin() const { return pin_; }
    Net& net() const { return net_; }
    bool high() const { return net_.high(); }
    bool routed() const { return routed_(); }

private:
    const PinId pin_;
    Net& net_;
    const Net::Party party_;
    std::function<bool()> routed_;
};

class Device {
public:
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const std::string& name() const { return name_; }

protected:
    explicit Device(std::string name) : name_(std::move(name)) {}

private:
    std::string name_;
};

}  // namespace sim
