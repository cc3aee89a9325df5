#pragma once
// A test bench for parts on an SPI bus: the bus's nets, terminals for a part's other pins, and a
// probe that plays the master by driving the nets itself, bit by bit in mode 0 or mode 3.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/devices/device.h"
#include "sim/time/clock.h"
#include "sim/wires/net.h"
#include "sim/wires/pin.h"
#include "sim/wires/spi_bus.h"

namespace sim::test {

class SpiBench {
public:
    SpiBench() {
        bus.connect(sck, mosi);
        sckParty_ = sck.attach("probe");
        mosiParty_ = mosi.attach("probe");
        sck.set(sckParty_, Drive::Low);
        mosi.set(mosiParty_, Drive::Low);
    }

    // A terminal of the part on a net of its own, and the probe's party driving that net.
    Terminal& terminal(const std::string& name, Drive drive = Drive::None) {
        nets_.push_back(std::make_unique<Net>(clock, name));
        Net& net = *nets_.back();
        drivers_.push_back(net.attach("probe"));
        net.set(drivers_.back(), drive);
        terminals_.push_back(std::make_unique<Terminal>(PinId{'A', 0}, net, net.attach("part"), [] { return true; }));
        return *terminals_.back();
    }
    // A terminal on the bus's MISO net.
    Terminal& misoTerminal() {
        drivers_.push_back(miso.attach("probe"));  // never driven: the part answers there
        terminals_.push_back(std::make_unique<Terminal>(PinId{'A', 4}, miso, miso.attach("part"), [] { return true; }));
        return *terminals_.back();
    }
    // Drives the net of a terminal made by terminal().
    void set(Terminal& terminal, Drive drive) {
        for (std::size_t n = 0; n < terminals_.size(); ++n)
            if (terminals_[n].get() == &terminal) terminal.net().set(drivers_.at(n), drive);
    }
    void high(Terminal& t) { set(t, Drive::High); }
    void low(Terminal& t) { set(t, Drive::Low); }

    // The clock's idle level: low for mode 0, high for mode 3.
    void idle(bool high) {
        idleHigh_ = high;
        sck.set(sckParty_, high ? Drive::High : Drive::Low);
    }
    // One byte, most significant bit first; returns what MISO read at each rising edge.
    std::uint8_t transfer(std::uint8_t out) {
        std::uint8_t in = 0;
        for (int bit = 7; bit >= 0; --bit) {
            if (idleHigh_) sck.set(sckParty_, Drive::Low);  // mode 3: the falling edge shifts
            mosi.set(mosiParty_, (out >> bit) & 1 ? Drive::High : Drive::Low);
            in = static_cast<std::uint8_t>(in << 1 | miso.high());
            sck.set(sckParty_, Drive::High);
            if (!idleHigh_) sck.set(sckParty_, Drive::Low);  // mode 0: the falling edge shifts
        }
        return in;
    }
    std::vector<std::uint8_t> transfer(const std::vector<std::uint8_t>& bytes) {
        std::vector<std::uint8_t> in;
        for (const std::uint8_t b : bytes) in.push_back(transfer(b));
        return in;
    }
    // Clocks `bits` bits of 0 (a byte cut short).
    void clockBits(unsigned bits) {
        mosi.set(mosiParty_, Drive::Low);
        for (unsigned n = 0; n < bits; ++n) {
            sck.set(sckParty_, idleHigh_ ? Drive::Low : Drive::High);
            sck.set(sckParty_, idleHigh_ ? Drive::High : Drive::Low);
        }
    }

    Clock clock;
    Net sck{clock, "SCK"};
    Net mosi{clock, "MOSI"};
    Net miso{clock, "MISO"};
    SpiBus bus;

private:
    Net::Party sckParty_;
    Net::Party mosiParty_;
    bool idleHigh_ = false;
    std::vector<std::unique_ptr<Net>> nets_;
    std::vector<Net::Party> drivers_;
    std::vector<std::unique_ptr<Terminal>> terminals_;
};

}  // namespace sim::test
