#pragma once
// A receiver at one end of a serial line, on the simulated clock: it is handed each frame the
// other end sends as the frame starts, samples the waveform with a LineDecoder at its own rate
// and frame, and hands over each frame it decodes at the time of its stop-bit sample. A frame
// still in reception when the line goes idle completes on its own.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "sim/devices/serial_console/line_decoder.h"
#include "sim/time/clock.h"

namespace sim {

class LineReceiver {
public:
    using Decoded = std::function<void(Time at, const DecodedFrame& frame)>;

    // `frame`: the frame it expects; one bit lasts bitNum / bitDen picoseconds, which LineDecoder
    // counts its times in.
    LineReceiver(Clock& clock, Decoded decoded, const SerialFrame& frame, std::uint64_t bitNum, std::uint64_t bitDen);
    ~LineReceiver();
    LineReceiver(const LineReceiver&) = delete;
    LineReceiver& operator=(const LineReceiver&) = delete;

    // Samples at another rate or frame from now on; a frame in reception is dropped.
    void setFormat(const SerialFrame& frame, std::uint64_t bitNum, std::uint64_t bitDen);
    bool hasFormat(const SerialFrame& frame, std::uint64_t bitNum, std::uint64_t bitDen) const;

    // A frame that starts now on the line: its bit levels in order, lasting `length`.
    void frame(const std::vector<bool>& levels, Time length);
    // A frame is being received: the line is not idle to this receiver.
    bool receiving() const { return decoder_.pendingUntil().has_value(); }

private:
    void decodeUntil(std::uint64_t horizon);
    void schedule(Time at, std::function<void()> action);

    Clock& clock_;
    Decoded decoded_;
    SerialFrame frame_;
    std::uint64_t bitNum_, bitDen_;
    LineDecoder decoder_;
    // Decoded frames to hand over and checks of a frame in reception, with their times.
    std::vector<std::pair<Clock::EventId, Time>> events_;
};

}  // namespace sim
