#pragma once
// The terminal at the other end of UART0's line: it sends typed bytes one frame apart and
// collects everything the firmware transmits.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "sim/devices/device.h"
#include "sim/events/signal.h"
#include "sim/peripherals/uart/uart.h"
#include "sim/time/clock.h"

namespace sim {

class SerialConsole : public Device {
public:
    // A 115200-baud 8N1 frame, the terminal's own rate while the UART has no valid divisor.
    static constexpr Cycles kTerminalFrame = (10 * kSystemClockHz + 115200 / 2) / 115200;
    // How often held input checks again whether the firmware has enabled the receiver.
    static constexpr Cycles kReceiverCheck = milliseconds(1);

    // Whether the line reaches the terminal, for each direction: `receiveRouted` for the UART's
    // receive pin, `transmitRouted` for its transmit pin (empty: always).
    using Routed = std::function<bool()>;
    SerialConsole(std::string name, Clock& clock, Uart& uart, Routed receiveRouted = {}, Routed transmitRouted = {});
    ~SerialConsole() override;

    // Queues bytes to send. Input waits until the firmware has enabled the receiver and routed
    // its pin, then goes out one frame time apart at the line rate the UART is set to; a byte
    // that finds the receive FIFO full is lost there, as on the chip.
    void type(std::string_view bytes);
    std::size_t pendingInput() const { return input_.size(); }
    std::uint64_t lostInput() const { return lost_; }

    // Every byte received from the firmware, in order.
    const std::string& output() const { return output_; }
    // Each byte received from the firmware as it arrives, with its time.
    Signal<Cycles, char> received;
    // Each typed byte as it starts on the line: its time, the byte and the frame's length.
    Signal<Cycles, char, Cycles> frameStarted;

private:
    bool receiverReady() const;
    void scheduleNext();
    void deliver();

    Clock& clock_;
    Uart& uart_;
    Routed receiveRouted_;
    Routed transmitRouted_;
    std::deque<char> input_;
    bool scheduled_ = false;
    Clock::EventId event_ = 0;
    std::uint64_t lost_ = 0;
    std::string output_;
    Subscription transmit_;
};

}  // namespace sim
