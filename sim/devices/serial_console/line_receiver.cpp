/*
 * Puts a LineDecoder on the simulated clock. Each frame is added to the waveform when it starts
 * and decoded at once up to its end; the results wait as clock events until their stop-bit sample
 * times. A reception reaching past that end gets a follow-up event that decodes further.
 */
#include "sim/devices/serial_console/line_receiver.h"

#include <algorithm>

namespace sim {

LineReceiver::LineReceiver(Clock& clock, Decoded decoded, const SerialFrame& frame, std::uint64_t bitNum,
                           std::uint64_t bitDen)
    : clock_(clock),
      decoded_(std::move(decoded)),
      frame_(frame),
      bitNum_(bitNum),
      bitDen_(bitDen),
      decoder_(frame, bitNum, bitDen) {}

LineReceiver::~LineReceiver() {
    // The events' actions capture this object.
    for (const auto& [id, at] : events_) clock_.cancel(id);
}

void LineReceiver::setFormat(const SerialFrame& frame, std::uint64_t bitNum, std::uint64_t bitDen) {
    frame_ = frame;
    bitNum_ = bitNum;
    bitDen_ = bitDen;
    // The new decoder starts with an empty waveform, but frames already decoded keep their
    // scheduled hand-over.
    decoder_ = LineDecoder(frame, bitNum, bitDen);
}

bool LineReceiver::hasFormat(const SerialFrame& frame, std::uint64_t bitNum, std::uint64_t bitDen) const {
    return frame == frame_ && bitNum == bitNum_ && bitDen == bitDen_;
}

void LineReceiver::frame(const std::vector<bool>& levels, Time length) {
    const std::uint64_t start = clock_.now().picoseconds();
    decoder_.frame(start, levels, length.picoseconds());
    decodeUntil(start + length.picoseconds());
}

void LineReceiver::decodeUntil(std::uint64_t horizon) {
    for (const DecodedFrame& f : decoder_.decodeUntil(horizon)) {
        const Time at = picoseconds(f.at);
        schedule(at, [this, at, f] { decoded_(at, f); });
    }
    // A frame still in reception completes on an idle line if no other frame comes first.
    if (const auto until = decoder_.pendingUntil()) {
        // The decoder takes samples strictly before its horizon, so a last sample at 950 needs a
        // horizon of 951.
        const Time at = picoseconds(*until + 1);
        schedule(at, [this, at] { decodeUntil(at.picoseconds()); });
    }
}

void LineReceiver::schedule(Time at, std::function<void()> action) {
    events_.emplace_back(clock_.schedule(at,
                                         [this, action = std::move(action)] {
                                             std::erase_if(events_,
                                                           [this](const auto& e) { return e.second <= clock_.now(); });
                                             action();
                                         }),
                         at);
}

}  // namespace sim
