#include "sim/devices/serial_console/line_waveform.h"

#include "sim/wires/serial_frame.h"

namespace sim {

LineWaveform::LineWaveform(Clock& clock, SetLevel setLevel) : clock_(clock), setLevel_(std::move(setLevel)) {
    setLevel_(true);  // an idle line is high
}

LineWaveform::~LineWaveform() {
    for (const Clock::EventId id : pending_) clock_.cancel(id);
}

void LineWaveform::frame(std::uint8_t data, const SerialFrame& frame, Cycles frameCycles) {
    const std::vector<bool> bits = frameLevels(data, frame);
    const Cycles start = clock_.now();
    pending_.clear();  // earlier frames have ended: frames never overlap on one line
    bool level = true;
    for (std::size_t n = 0; n < bits.size(); ++n) {
        if (bits[n] == level) continue;
        level = bits[n];
        const Cycles at = start + frameCycles * n / bits.size();
        pending_.push_back(clock_.schedule(at, [this, level] { setLevel_(level); }));
    }
}

}  // namespace sim
