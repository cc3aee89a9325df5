#pragma once
// Draws a serial line bit by bit on the pin it runs on, so that a pin trace shows each frame.
// It drives the pin through the port as the device on the other end (or the UART behind an
// alternate-function pin) would: high while idle, then the frame's bits one bit time apart.
#include <cstdint>
#include <vector>

#include "sim/peripherals/gpio/gpio_port.h"
#include "sim/time/clock.h"

namespace sim {

class LineWaveform {
public:
    LineWaveform(Clock& clock, GpioPort& port, unsigned pin);
    ~LineWaveform();
    LineWaveform(const LineWaveform&) = delete;
    LineWaveform& operator=(const LineWaveform&) = delete;

    // A frame of `data` framed by `lcrh` (UARTLCRH bits) that starts now and lasts `frameCycles`.
    void frame(std::uint8_t data, std::uint32_t lcrh, Cycles frameCycles);

private:
    Clock& clock_;
    GpioPort& port_;
    const unsigned pin_;
    std::vector<Clock::EventId> pending_;
};

}  // namespace sim
