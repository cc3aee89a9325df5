#pragma once
// Draws a serial line bit by bit on the pin it runs on, so that a pin trace shows each frame.
// It sets the line's level through `setLevel` as the device on the other end (or the UART behind
// an alternate-function pin) would: high while idle, then the frame's bits one bit time apart,
// in simulated time for a device or in ticks of the UART's baud clock.
#include <cstdint>
#include <functional>
#include <vector>

#include "sim/time/clock.h"
#include "sim/time/clock_domain.h"
#include "sim/wires/serial_frame.h"

namespace sim {

class LineWaveform {
public:
    using SetLevel = std::function<void(bool high)>;

    LineWaveform(Clock& clock, SetLevel setLevel);
    ~LineWaveform();
    LineWaveform(const LineWaveform&) = delete;
    LineWaveform& operator=(const LineWaveform&) = delete;

    // A frame of `data` that starts now and lasts `length`, or `ticks` of `clock` from its next edge.
    void frame(std::uint8_t data, const SerialFrame& frame, Time length);
    void frame(std::uint8_t data, const SerialFrame& frame, const ClockDomain& clock, std::uint64_t ticks);

private:
    // Schedules the edge at bit n of a frame of `bits`.
    using ScheduleEdge = std::function<Clock::EventId(std::uint64_t n, std::uint64_t bits, std::function<void()> set)>;
    void draw(std::uint8_t data, const SerialFrame& frame, const ScheduleEdge& schedule);

    Clock& clock_;
    SetLevel setLevel_;
    std::vector<Clock::EventId> pending_;
};

}  // namespace sim
