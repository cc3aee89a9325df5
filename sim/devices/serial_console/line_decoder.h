#pragma once
// An asynchronous serial receiver sampling a line waveform at its own rate, as a real one does:
// it waits for a falling edge (the start bit), samples each bit in its middle at its own bit
// time, checks parity and the stop bit, and so decodes what it really sees when the sender runs
// at another rate or frame: wrong bytes, framing and parity errors, breaks. Times are counts of a
// unit its user chooses (picoseconds on the board), and a bit's length a fraction of them, so that
// a sender's fractional bit times are kept exactly.
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "sim/wires/serial_frame.h"

namespace sim {

struct DecodedFrame {
    std::uint8_t data;
    bool framingError;
    bool parityError;
    bool breakError;   // the line stayed low for the whole frame
    std::uint64_t at;  // time of the stop-bit sample that completed it
};

class LineDecoder {
public:
    // `frame`: the frame the receiver expects; one bit lasts bitNum / bitDen units.
    LineDecoder(const SerialFrame& frame, std::uint64_t bitNum, std::uint64_t bitDen);

    // A frame sent from `start`: its bit levels in order, the whole frame lasting `length`.
    void frame(std::uint64_t start, const std::vector<bool>& levels, std::uint64_t length);
    // The frames whose samples all lie before `horizon`, in order. The line is idle (high)
    // wherever no frame was sent.
    std::vector<DecodedFrame> decodeUntil(std::uint64_t horizon);
    // The time of the last sample the frame being received still needs; none while hunting.
    std::optional<std::uint64_t> pendingUntil() const;

private:
    bool levelAt(std::uint64_t t) const;           // after any change at t
    bool levelBefore(std::uint64_t t) const;       // just before t
    std::uint64_t sampleTime(unsigned bit) const;  // middle of bit `bit` of the frame at start_
    unsigned frameBits() const;
    void prune();

    SerialFrame frame_;
    std::uint64_t bitNum_, bitDen_;
    std::deque<std::pair<std::uint64_t, bool>> edges_;  // level changes in time order
    bool levelBefore_ = true;                           // level before the first kept edge
    std::uint64_t searchFrom_ = 0;                      // hunting for a start edge from here
    std::optional<std::uint64_t> start_;                // a frame being received
};

}  // namespace sim
