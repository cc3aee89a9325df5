/*
 * Rebuilds received frames from a line's level changes. Senders' frames are stored as edges in
 * time order, and decodeUntil alternates between hunting for a falling edge from searchFrom_ and
 * sampling the frame at start_. It stops where the waveform is not yet known and resumes there on
 * the next call, so frames must be added in time order and before the horizon passes them.
 */
#include "sim/devices/serial_console/line_decoder.h"

namespace sim {

LineDecoder::LineDecoder(const SerialFrame& frame, std::uint64_t bitNum, std::uint64_t bitDen)
    : frame_(frame), bitNum_(bitNum), bitDen_(bitDen) {}

unsigned LineDecoder::frameBits() const {
    // The receiver checks the first stop bit only.
    return SerialFrame{frame_.dataBits, frame_.parity, 1}.bits();
}

// Multiplying before dividing keeps rounding from adding up over the bits: with 100-unit bits, bit
// 0 is sampled at 50 and bit 9 at 950 after the start.
std::uint64_t LineDecoder::sampleTime(unsigned bit) const { return *start_ + (2 * bit + 1) * bitNum_ / (2 * bitDen_); }

void LineDecoder::frame(std::uint64_t start, const std::vector<bool>& levels, std::uint64_t length) {
    bool level = edges_.empty() ? levelBefore_ : edges_.back().second;
    for (std::size_t n = 0; n < levels.size(); ++n) {
        if (levels[n] == level) continue;
        level = levels[n];
        edges_.emplace_back(start + length * n / levels.size(), level);
    }
    if (!level) edges_.emplace_back(start + length, true);  // back to idle after the frame
}

bool LineDecoder::levelAt(std::uint64_t t) const {
    bool level = levelBefore_;
    for (const auto& [when, to] : edges_) {
        if (when > t) break;
        level = to;
    }
    return level;
}

bool LineDecoder::levelBefore(std::uint64_t t) const {
    bool level = levelBefore_;
    for (const auto& [when, to] : edges_) {
        if (when >= t) break;
        level = to;
    }
    return level;
}

void LineDecoder::prune() {
    // Edges before this point fold into levelBefore_; one exactly at it stays, since the hunt may
    // still need it as a start edge.
    const std::uint64_t keepFrom = start_ ? *start_ : searchFrom_;
    while (!edges_.empty() && edges_.front().first < keepFrom) {
        levelBefore_ = edges_.front().second;
        edges_.pop_front();
    }
}

std::optional<std::uint64_t> LineDecoder::pendingUntil() const {
    if (!start_) return std::nullopt;
    return sampleTime(frameBits() - 1);
}

std::vector<DecodedFrame> LineDecoder::decodeUntil(std::uint64_t horizon) {
    std::vector<DecodedFrame> out;
    for (;;) {
        // The level just before searchFrom_ is used so that a falling edge exactly there still
        // counts as a start.
        if (!start_) {
            // The next high-to-low edge from searchFrom_ on starts a frame.
            bool level = levelBefore(searchFrom_);
            std::optional<std::uint64_t> edge;
            for (const auto& [when, to] : edges_) {
                if (when < searchFrom_) continue;
                if (when >= horizon) break;
                if (level && !to) {
                    edge = when;
                    break;
                }
                level = to;
            }
            if (!edge) {
                // An edge at the horizon itself is left for the next call. The horizon may also
                // lie behind searchFrom_, which must not move back.
                if (horizon > searchFrom_ && level) searchFrom_ = horizon;
                prune();
                return out;
            }
            start_ = *edge;
        }
        const unsigned bits = frameBits();
        // A sample at the horizon is undecided, because a frame added later may change the level
        // there; start_ is kept meanwhile.
        if (sampleTime(bits - 1) >= horizon) {
            prune();
            return out;
        }
        if (levelAt(sampleTime(0))) {  // a glitch, not a start bit: hunt on
            // Set before start_ is reset, because sampleTime counts from start_.
            searchFrom_ = sampleTime(0);
            start_.reset();
            continue;
        }
        const unsigned wordBits = frame_.dataBits;
        std::uint8_t data = 0;
        for (unsigned n = 0; n < wordBits; ++n)
            if (levelAt(sampleTime(1 + n))) data |= static_cast<std::uint8_t>(1u << n);
        unsigned next = 1 + wordBits;
        bool parityError = false;
        bool parityLevel = false;
        if (frame_.parity != Parity::None) {
            parityLevel = levelAt(sampleTime(next));
            parityError = parityLevel != sim::parityLevel(data, wordBits, frame_.parity);
            ++next;
        }
        const bool stop = levelAt(sampleTime(next));
        // Without a parity bit parityLevel is still false, so data and stop bit alone decide.
        const bool breakError = data == 0 && !parityLevel && !stop;
        out.push_back({data, !stop, parityError, breakError, sampleTime(next)});
        // The hunt resumes in mid stop bit, so a sender running slightly fast can start its next
        // frame early. After a break the line must first rise before another start is found.
        searchFrom_ = sampleTime(next);
        start_.reset();
    }
}

}  // namespace sim
