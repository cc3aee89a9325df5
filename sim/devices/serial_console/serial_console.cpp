#include "sim/devices/serial_console/serial_console.h"

namespace sim {

SerialConsole::SerialConsole(std::string name, Clock& clock, Uart& uart, Routed receiveRouted, Routed transmitRouted)
    : Device(std::move(name)),
      clock_(clock),
      uart_(uart),
      receiveRouted_(std::move(receiveRouted)),
      transmitRouted_(std::move(transmitRouted)) {
    transmit_ = uart_.transmitted.subscribe([this](Cycles at, std::uint8_t byte) {
        if (transmitRouted_ && !transmitRouted_()) return;  // the byte never reaches the connector
        output_.push_back(static_cast<char>(byte));
        received.emit(at, static_cast<char>(byte));
    });
}

SerialConsole::~SerialConsole() {
    if (scheduled_) clock_.cancel(event_);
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
