#pragma once
// A value change dump of the GPIO pins, viewable in GTKWave: one wire per pin (PA0..PF7), each
// 0, 1 or z (undriven), time in nanoseconds of simulated time. Comments in the header say what the
// board joins to the pins ("PF4: SW1 contact"), for the reader; tools go by the pins' wires.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "sim/time/time.h"

namespace sim::front {

class VcdWriter {
public:
    struct Port {
        char letter;
        std::string levels;  // at time 0, one of '0', '1', 'z' for each of the eight pins
    };

    // Writes the header, with a comment for each of `notes`, and the levels at time 0.
    VcdWriter(std::ostream& out, const std::vector<Port>& ports, const std::vector<std::string>& notes = {});

    // Pin `pin` of port `letter` changed to `level` ('0', '1' or 'z') at `at`.
    void change(Time at, char letter, unsigned pin, char level);
    // The run ended at `at`: a last timestamp, so that viewers show the final levels up to then.
    void finish(Time at);

private:
    std::string id(std::size_t port, unsigned pin) const;

    std::ostream& out_;
    std::vector<Port> ports_;
    std::uint64_t lastTime_ = 0;
};

}  // namespace sim::front
