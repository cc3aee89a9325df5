#pragma once
// The terminal at the other end of a UART's line: the console on UART0, or a terminal of its own
// on any other UART. It sends typed bytes one frame apart and collects everything the firmware
// transmits. Scenario steps `type "TEXT"` and `expect console "TEXT" [within DURATION]` for the
// console, `type NAME "TEXT"` and `expect NAME "TEXT"` for another terminal (NAME its name,
// lower-cased: uart1); "console_bytes" ("uart1_bytes") and the errors and losses in the state.
// The terminal has a line setting of its own;
// while the UART's rate is within a receiver's tolerance of it (kTolerancePercent) and the frames agree, bytes arrive
// as sent, both ways. Otherwise each end samples the other's waveform at its own rate and gets what a real receiver
// decodes: other bytes, and frames with a framing or parity error (or a break). The terminal shows those as
// kErrorMarker and counts them; the UART receives them with its error bits.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/devices/device.h"
#include "sim/devices/serial_console/line_receiver.h"
#include "sim/devices/serial_console/line_setting.h"
#include "sim/events/signal.h"
#include "sim/peripherals/uart/uart.h"
#include "sim/time/clock.h"

namespace sim {

class SerialConsole : public Device {
public:
    // How often held input checks again whether the firmware has enabled the receiver.
    static constexpr Time kReceiverCheck = milliseconds(1);
    static constexpr std::size_t kShownOutput = 60;  // output bytes quoted in a failed expectation
    // How far the UART's bit rate may be from the terminal's for bytes to arrive intact.
    static constexpr std::uint64_t kTolerancePercent = 2;
    // What the terminal shows for a frame received with an error: U+FFFD in UTF-8.
    static constexpr std::string_view kErrorMarker = "\xEF\xBF\xBD";

    // Whether the line reaches the terminal, for each direction: `receiveRouted` for the UART's
    // receive pin, `transmitRouted` for its transmit pin (empty: always).
    using Routed = std::function<bool()>;
    // The board's console, which goes by "console" in steps and the state whatever its name, or
    // another terminal, which goes by its name.
    enum class Role { Console, Terminal };
    SerialConsole(std::string name, Clock& clock, Uart& uart, Routed receiveRouted = {}, Routed transmitRouted = {},
                  Role role = Role::Console);
    // The device of its part on the board, built from the part's line of the wiring table: the
    // console, or another terminal.
    static std::unique_ptr<Device> build(const PartSite& site);
    static std::unique_ptr<Device> buildTerminal(const PartSite& site);
    bool isConsole() const { return role_ == Role::Console; }
    ~SerialConsole() override;

    // The terminal's line setting (115200 8N1 until set); it applies to the frames that start
    // from now on.
    void setLine(const LineSetting& line);
    const LineSetting& line() const { return line_; }
    Uart& uart() const { return uart_; }  // the UART at the other end of the line

    // Queues bytes to send. Input waits until the firmware has enabled the receiver and routed
    // its pin, then goes out one frame after the other: at the UART's own rate while the two
    // settings agree, else at the terminal's, for the UART to decode what it samples. A byte that
    // finds the receive FIFO full is lost there, as on the chip; so is everything sent to a UART
    // whose baud generator is stopped (no valid divisor).
    // With a `gap`, each byte waits that much longer after the one before, as a serial terminal's
    // character delay spaces out a paste.
    void type(std::string_view bytes, Time gap = {});
    std::size_t pendingInput() const { return input_.size(); }
    std::uint64_t lostInput() const { return lost_; }  // bytes, or decoded frames, the UART did not take

    // Every byte received from the firmware, in order, kErrorMarker for each bad frame.
    const std::string& output() const { return output_; }
    std::uint64_t receiveErrors() const { return receiveErrors_; }  // frames shown as kErrorMarker
    // Each byte received from the firmware as it arrives, with its time.
    Signal<Time, char> received;
    // Each typed byte as it starts on the line: its time, the byte, its frame and the frame's length.
    Signal<Time, char, const SerialFrame&, Time> frameStarted;

    void writeState(json::Object& state) const override;
    // Typed bytes the UART lost, once there are any.
    std::string status(bool colour) const override;
    std::optional<DeviceAction> parseAction(std::string_view verb, StepWords& words) override;
    // Each expectation looks at the output after the previous one's match.
    std::optional<DeviceExpectation> parseExpectation(std::string_view what, StepWords& words) override;
    std::vector<std::string> verbs() const override { return {"type"}; }
    std::vector<std::string> expectations() const override { return {stepName()}; }

    // The console's steps and state names.
    static constexpr std::string_view kConsoleName = "console";
    // Its part's settings: its own line setting (none: 115200 8N1 until setLine), and whether the
    // front end gives it a pseudo-terminal of its own.
    static constexpr std::string_view kLineSetting = "line";
    static constexpr std::string_view kPtySetting = "pty";

private:
    std::string stepName() const;  // its name as steps write it, lower-cased: "uart1"
    bool receiverReady() const;
    void scheduleNext();
    void deliver();
    // The byte at the front of the input has gone out: the next one starts after its gap.
    void next();
    // Sends the next typed byte at the terminal's own rate and frame, for the UART to sample.
    void sendForDecoding(char byte);
    void receiveDecoded(const DecodedFrame& frame);
    // The UART's latched rate and frame arrive intact at the terminal's setting.
    bool uartMatchesLine() const;
    // The UART's frame at the rate of its baud clock now.
    Time uartFrameLength() const;
    void show(Time at, std::string_view bytes);

    const Role role_;
    Clock& clock_;
    Uart& uart_;
    Routed receiveRouted_;
    Routed transmitRouted_;
    struct Typed {
        char byte;
        Time gap;  // before the next byte may start
    };
    std::deque<Typed> input_;
    bool scheduled_ = false;
    Clock::EventId event_ = 0;
    std::uint64_t lost_ = 0;
    std::string output_;
    std::size_t expectedUpTo_ = 0;  // output before this has been matched by an expectation
    LineSetting line_;
    LineReceiver terminalReceiver_;  // the terminal sampling the UART's transmit line
    LineReceiver uartReceiver_;      // the UART's receiver sampling the terminal's line
    std::deque<bool> direct_;        // for each frame in flight: it reaches the terminal as sent
    std::uint64_t receiveErrors_ = 0;
    Subscription frameStart_;
    Subscription transmit_;
};

}  // namespace sim
