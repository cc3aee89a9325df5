#pragma once
// Draws a serial line bit by bit on the pin it runs on, so that a pin trace shows each frame.
// It sets the line's level through `setLevel` as the device on the other end (or the UART behind
// an alternate-function pin) would: high while idle, then the frame's bits one bit time apart.
#include <cstdint>
#include <functional>
#include <vector>

#include "sim/time/clock.h"

namespace sim {

class LineWaveform {
public:
    using SetLevel = std::function<void(bool high)>;

    LineWaveform(Clock& clock, SetLevel setLevel);
    ~LineWaveform();
    LineWaveform(const LineWaveform&) = delete;
    LineWaveform& operator=(const LineWaveform&) = delete;

    // A frame of `data` framed by `lcrh` (UARTLCRH bits) that starts now and lasts `frameCycles`.
    void frame(std::uint8_t data, std::uint32_t lcrh, Cycles frameCycles);

private:
    Clock& clock_;
    SetLevel setLevel_;
    std::vector<Clock::EventId> pending_;
};

}  // namespace sim
