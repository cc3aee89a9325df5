/*
 * Turns sent frames into a list of level changes and recovers characters from it by sampling at
 * the receiver's own bit time. frame() appends edges, so frames must be handed over in time order.
 * decodeUntil() then alternates between hunting for a start edge, with start_ empty, and sampling
 * a frame from start_. Edges no longer needed are pruned, with levelBefore_ carrying on the level
 * they left.
 */
#include "sim/devices/serial_console/line_decoder.h"

#include <bit>

#include "board/regs/uart.h"
#include "sim/peripherals/uart/frame_format.h"

namespace sim {

LineDecoder::LineDecoder(std::uint32_t lcrh, std::uint64_t bitNum, std::uint64_t bitDen)
    : lcrh_(lcrh), bitNum_(bitNum), bitDen_(bitDen) {}

unsigned LineDecoder::frameBits() const {
    // The receiver checks the first stop bit only.
    return sim::frameBits(lcrh_ & ~UARTLCRH_STP2);
}

// Multiplying before dividing rounds each sample just once, so the error doesn't add up over a
// frame. With bitNum 640 and bitDen 1, bit 0 is sampled 320 after the start and bit 1 at 960.
// start_ must be set.
std::uint64_t LineDecoder::sampleTime(unsigned bit) const { return *start_ + (2 * bit + 1) * bitNum_ / (2 * bitDen_); }

void LineDecoder::frame(std::uint64_t start, const std::vector<bool>& levels, std::uint64_t length) {
    bool level = edges_.empty() ? levelBefore_ : edges_.back().second;
    for (std::size_t n = 0; n < levels.size(); ++n) {
        if (levels[n] == level) continue;
        level = levels[n];
        // Computed from the whole length, so rounding doesn't build up: 10 levels over 6400 put
        // level 3 at start + 1920.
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

// Differs from levelAt() for a change exactly at t, which lets the hunt recognise a falling edge
// lying right on searchFrom_.
bool LineDecoder::levelBefore(std::uint64_t t) const {
    bool level = levelBefore_;
    for (const auto& [when, to] : edges_) {
        if (when >= t) break;
        level = to;
    }
    return level;
}

void LineDecoder::prune() {
    const std::uint64_t keepFrom = start_ ? *start_ : searchFrom_;
    // An edge exactly at keepFrom stays, since it may be the start edge itself.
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
                // The hunt moves up to the horizon only if the line is high there, and never
                // backwards.
                if (horizon > searchFrom_ && level) searchFrom_ = horizon;
                prune();
                return out;
            }
            start_ = *edge;
        }
        const unsigned bits = frameBits();
        // start_ stays set, so the next call with a later horizon resumes this frame instead of
        // hunting again.
        if (sampleTime(bits - 1) >= horizon) {
            prune();
            return out;
        }
        if (levelAt(sampleTime(0))) {  // a glitch, not a start bit: hunt on
            // searchFrom_ has to be set before start_ is reset, because sampleTime() reads start_.
            searchFrom_ = sampleTime(0);
            start_.reset();
            continue;
        }
        const unsigned wordBits = dataBits(lcrh_);
        std::uint8_t data = 0;
        // The least significant bit comes first, right after the start bit; with 7 data bits, bit
        // 7 of `data` stays 0.
        for (unsigned n = 0; n < wordBits; ++n)
            if (levelAt(sampleTime(1 + n))) data |= static_cast<std::uint8_t>(1u << n);
        unsigned next = 1 + wordBits;
        bool parityError = false;
        bool parityLevel = false;
        if (lcrh_ & UARTLCRH_PEN) {
            parityLevel = levelAt(sampleTime(next));
            const bool even = lcrh_ & UARTLCRH_EPS;
            // With SPS the parity bit is fixed: low if EPS is set, high if not. Otherwise it
            // depends on the data: 0x07 has three ones, so even parity expects a high bit and odd
            // parity a low one.
            const bool expected = (lcrh_ & UARTLCRH_SPS) ? !even : ((std::popcount(data) & 1) != 0) == even;
            parityError = parityLevel != expected;
            ++next;
        }
        const bool stop = levelAt(sampleTime(next));
        const bool breakError = data == 0 && !parityLevel && !stop;
        out.push_back({data, !stop, parityError, breakError, sampleTime(next)});
        // Hunting from the middle of the stop bit still catches a next frame that starts early. If
        // the line is low here, it must rise before another start edge counts, so a long break
        // gives one frame, not a series.
        searchFrom_ = sampleTime(next);
        start_.reset();
    }
}

}  // namespace sim
