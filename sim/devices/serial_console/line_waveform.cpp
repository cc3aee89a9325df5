/*
 * Turns a frame into scheduled level changes on a line. Both frame overloads supply a way to
 * schedule the edge at bit n, in simulated time or clock ticks, and draw uses it for the bits that
 * differ from the one before.
 */
#include "sim/devices/serial_console/line_waveform.h"

#include "sim/wires/serial_frame.h"

namespace sim {

LineWaveform::LineWaveform(Clock& clock, SetLevel setLevel) : clock_(clock), setLevel_(std::move(setLevel)) {
    setLevel_(true);  // an idle line is high
}

LineWaveform::~LineWaveform() {
    for (const Clock::EventId id : pending_) clock_.cancel(id);
}

void LineWaveform::frame(std::uint8_t data, const SerialFrame& frame, Time length) {
    const Time start = clock_.now();
    draw(data, frame, [&](std::uint64_t n, std::uint64_t bits, std::function<void()> set) {
        return clock_.schedule(start + length * n / bits, std::move(set));
    });
}

void LineWaveform::frame(std::uint8_t data, const SerialFrame& frame, const ClockDomain& clock, std::uint64_t ticks) {
    const std::uint64_t start = clock.tickFrom(clock_.now());
    draw(data, frame, [&](std::uint64_t n, std::uint64_t bits, std::function<void()> set) {
        // The product is divided last, so each edge rounds down on its own: in 160 ticks of 10
        // bits, bit 3 falls at tick 48.
        return clock.scheduleAt(start + ticks * n / bits, std::move(set));
    });
}

void LineWaveform::draw(std::uint8_t data, const SerialFrame& frame, const ScheduleEdge& schedule) {
    const std::vector<bool> bits = frameLevels(data, frame);
    pending_.clear();  // earlier frames have ended: frames never overlap on one line
    bool level = true;
    for (std::size_t n = 0; n < bits.size(); ++n) {
        // Equal neighbours need no event: a zero byte in 8N1 gives just a fall at bit 0 and a rise
        // at bit 9.
        if (bits[n] == level) continue;
        level = bits[n];
        pending_.push_back(schedule(n, bits.size(), [this, level] { setLevel_(level); }));
    }
}

}  // namespace sim
