#pragma once
// One direction of a cable between two UARTs: what the sending UART transmits arrives at the
// receiving one. While the two UARTs' latched line settings agree (the same data bits and parity,
// bit rates within a receiver's tolerance of each other) each byte arrives as sent, as its stop
// bit ends. Otherwise the receiving UART samples the sender's waveform at its own rate and gets
// what a real receiver decodes, with framing and parity errors and breaks. Nothing leaves a UART
// whose transmit pin is not set to carry it, and nothing arrives at one whose receive pin is not.
#include <cstdint>
#include <deque>
#include <functional>

#include "sim/devices/serial_console/line_receiver.h"
#include "sim/events/signal.h"
#include "sim/peripherals/uart/uart.h"
#include "sim/time/clock.h"

namespace sim {

class UartLink {
public:
    // How far the two bit rates may be apart, in percent of the receiver's, for bytes to arrive intact.
    static constexpr std::uint64_t kTolerancePercent = 2;

    using Routed = std::function<bool()>;
    UartLink(Clock& clock, Uart& from, Routed fromRouted, Uart& to, Routed toRouted);
    UartLink(const UartLink&) = delete;
    UartLink& operator=(const UartLink&) = delete;

    std::uint64_t delivered() const { return delivered_; }  // bytes the receiving UART took
    std::uint64_t lost() const { return lost_; }            // bytes it could not take, or never got

private:
    bool settingsAgree() const;
    void deliver(std::uint8_t byte, std::uint32_t errors);

    Uart& from_;
    Routed fromRouted_;
    Uart& to_;
    Routed toRouted_;
    LineReceiver receiver_;    // the receiving UART sampling the line, when the settings disagree
    std::deque<bool> direct_;  // for each frame in flight: it arrives as sent
    std::uint64_t delivered_ = 0;
    std::uint64_t lost_ = 0;
    Subscription started_;
    Subscription transmitted_;
};

}  // namespace sim
