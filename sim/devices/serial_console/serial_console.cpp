#include "sim/devices/serial_console/serial_console.h"

#include <algorithm>

#include "board/regs/uart.h"
#include "sim/peripherals/uart/frame_format.h"

namespace sim {

namespace {

constexpr std::uint64_t kSixtyFourths = 64;
// The frame bits a receiver must agree on; the number of stop bits does not matter to it.
constexpr std::uint32_t kFrameBits = UARTLCRH_WLEN_MASK | UARTLCRH_PEN | UARTLCRH_EPS | UARTLCRH_SPS;

LineDecoder decoderFor(const LineSetting& line) {
    return LineDecoder(line.lcrh, kSixtyFourths * kSystemClockHz, line.baud);
}

}  // namespace

SerialConsole::SerialConsole(std::string name, Clock& clock, Uart& uart, Routed receiveRouted, Routed transmitRouted)
    : Device(std::move(name)),
      clock_(clock),
      uart_(uart),
      receiveRouted_(std::move(receiveRouted)),
      transmitRouted_(std::move(transmitRouted)),
      decoder_(decoderFor(line_)) {
    frameStart_ = uart_.frameStarted.subscribe([this](Cycles at, std::uint8_t byte) {
        const bool direct = uartMatchesLine() && !decoder_.pendingUntil();
        direct_.push_back(direct);
        if (direct || (transmitRouted_ && !transmitRouted_())) return;
        const std::uint64_t start = at * kSixtyFourths;
        const std::uint64_t length = uart_.frameSixtyFourths();
        decoder_.frame(start, frameLevels(byte, uart_.lineControl()), length);
        decodeUntil(start + length);
    });
    transmit_ = uart_.transmitted.subscribe([this](Cycles at, std::uint8_t byte) {
        const bool direct = direct_.empty() || direct_.front();
        if (!direct_.empty()) direct_.pop_front();
        // Decoded from the waveform instead, or the line never reaches the connector.
        if (!direct || (transmitRouted_ && !transmitRouted_())) return;
        show(at, std::string_view(reinterpret_cast<const char*>(&byte), 1));
    });
}

SerialConsole::~SerialConsole() {
    if (scheduled_) clock_.cancel(event_);
    for (const auto& [id, at] : events_) clock_.cancel(id);
}

void SerialConsole::setLine(const LineSetting& line) {
    line_ = line;
    decoder_ = decoderFor(line);
}

bool SerialConsole::uartMatchesLine() const {
    const std::uint64_t frame = uart_.frameSixtyFourths();
    if (frame == 0 || (uart_.lineControl() & kFrameBits) != (line_.lcrh & kFrameBits)) return false;
    // One bit of each, compared as bit rates: |uart - terminal| <= tolerance x terminal.
    const std::uint64_t uartBit = frame / frameBits(uart_.lineControl());
    const std::uint64_t terminalBit = kSixtyFourths * kSystemClockHz;  // x line_.baud
    const std::uint64_t scaled = uartBit * line_.baud;
    const std::uint64_t difference = scaled > terminalBit ? scaled - terminalBit : terminalBit - scaled;
    return difference * 100 <= terminalBit * kTolerancePercent;
}

void SerialConsole::decodeUntil(std::uint64_t horizon) {
    for (const DecodedFrame& f : decoder_.decodeUntil(horizon)) {
        const Cycles at = (f.at + kSixtyFourths - 1) / kSixtyFourths;
        const bool bad = f.framingError || f.parityError || f.breakError;
        const char data = static_cast<char>(f.data);
        schedule(at, [this, at, bad, data] {
            if (bad) ++receiveErrors_;
            show(at, bad ? kErrorMarker : std::string_view(&data, 1));
        });
    }
    // A frame still in reception completes on an idle line if no other frame comes first.
    if (const auto until = decoder_.pendingUntil()) {
        const Cycles at = *until / kSixtyFourths + 1;
        schedule(at, [this, at] { decodeUntil(at * kSixtyFourths); });
    }
}

void SerialConsole::schedule(Cycles at, std::function<void()> action) {
    events_.emplace_back(clock_.schedule(at,
                                         [this, action = std::move(action)] {
                                             std::erase_if(events_,
                                                           [this](const auto& e) { return e.second <= clock_.now(); });
                                             action();
                                         }),
                         at);
}

void SerialConsole::show(Cycles at, std::string_view bytes) {
    for (const char c : bytes) {
        output_.push_back(c);
        received.emit(at, c);
    }
}

void SerialConsole::writeState(json::Object& state) const {
    state.add("console_bytes", std::uint64_t{output_.size()}).add("console_errors", receiveErrors_);
}

std::optional<DeviceAction> SerialConsole::parseAction(std::string_view verb, StepWords& words) {
    if (verb != "type") return std::nullopt;
    return DeviceAction{[this, text = words.quoted("the text to type")] { type(text); }};
}

std::optional<DeviceExpectation> SerialConsole::parseExpectation(std::string_view what, StepWords& words) {
    if (what != "console") return std::nullopt;
    const std::string text = words.quoted("the console text");
    const auto match = [this, text] { return output_.find(text, std::min(expectedUpTo_, output_.size())); };
    return DeviceExpectation{
        "console text " + json::quote(text),
        [match] { return [match] { return match() != std::string::npos; }; },
        [this] {
            const std::size_t recent = output_.size() > kShownOutput ? output_.size() - kShownOutput : 0;
            const std::size_t start = std::max(expectedUpTo_, recent);
            return "; the console showed " +
                   (start >= output_.size() ? std::string("nothing") : json::quote(output_.substr(start)));
        },
        {},
        [this, match, size = text.size()] { expectedUpTo_ = match() + size; },
    };
}

void SerialConsole::type(std::string_view bytes) {
    input_.insert(input_.end(), bytes.begin(), bytes.end());
    if (!scheduled_) scheduleNext();
}

bool SerialConsole::receiverReady() const { return uart_.receiverEnabled() && (!receiveRouted_ || receiveRouted_()); }

void SerialConsole::scheduleNext() {
    if (input_.empty()) return;
    scheduled_ = true;
    if (!receiverReady()) {
        event_ = clock_.scheduleIn(kReceiverCheck, [this] {
            scheduled_ = false;
            scheduleNext();
        });
        return;
    }
    const Cycles frame = uart_.frameCycles() ? uart_.frameCycles() : kTerminalFrame;
    frameStarted.emit(clock_.now(), input_.front(), frame);
    event_ = clock_.scheduleIn(frame, [this] { deliver(); });
}

void SerialConsole::deliver() {
    scheduled_ = false;
    const char byte = input_.front();
    input_.pop_front();
    if (!receiverReady() || !uart_.receive(static_cast<std::uint8_t>(byte))) ++lost_;
    scheduleNext();
}

}  // namespace sim
