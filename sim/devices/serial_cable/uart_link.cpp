#include "sim/devices/serial_cable/uart_link.h"

#include "board/regs/uart.h"
#include "sim/peripherals/uart/frame_format.h"

namespace sim {

namespace {

constexpr std::uint64_t kWhole = 100;

std::uint64_t bitSixtyFourths(const Uart& uart) { return uart.frameSixtyFourths() / frameBits(uart.lineControl()); }

}  // namespace

UartLink::UartLink(Clock& clock, Uart& from, Routed fromRouted, Uart& to, Routed toRouted)
    : from_(from),
      fromRouted_(std::move(fromRouted)),
      to_(to),
      toRouted_(std::move(toRouted)),
      receiver_(
          clock,
          [this](Cycles, const DecodedFrame& f) {
              std::uint32_t errors = 0;
              if (f.framingError) errors |= UARTDR_FE;
              if (f.parityError) errors |= UARTDR_PE;
              if (f.breakError) errors |= UARTDR_BE;
              deliver(f.data, errors);
          },
          SerialFrame{}, 1, 1) {
    started_ = from_.frameStarted.subscribe([this](Cycles, std::uint8_t byte) {
        if (!fromRouted_()) return;  // the frame never leaves the chip
        const bool direct = settingsAgree() && !receiver_.receiving();
        direct_.push_back(direct);
        if (direct) return;
        if (to_.frameSixtyFourths() == 0) {
            ++lost_;  // the receiver's baud generator is stopped: it samples nothing
            return;
        }
        const SerialFrame format = serialFrame(to_.lineControl());
        const std::uint64_t bit = bitSixtyFourths(to_);
        if (!receiver_.hasFormat(format, bit, 1)) receiver_.setFormat(format, bit, 1);
        receiver_.frame(frameLevels(byte, from_.lineControl()), from_.frameSixtyFourths());
    });
    transmitted_ = from_.transmitted.subscribe([this](Cycles, std::uint8_t byte) {
        if (direct_.empty()) return;  // it started while the pin did not carry it
        const bool direct = direct_.front();
        direct_.pop_front();
        if (direct) deliver(byte, 0);
    });
}

bool UartLink::settingsAgree() const {
    if (from_.frameSixtyFourths() == 0 || to_.frameSixtyFourths() == 0) return false;
    const SerialFrame sent = serialFrame(from_.lineControl()), expected = serialFrame(to_.lineControl());
    if (sent.dataBits != expected.dataBits || sent.parity != expected.parity) return false;
    const std::uint64_t a = bitSixtyFourths(from_), b = bitSixtyFourths(to_);
    return (a > b ? a - b : b - a) * kWhole <= b * kTolerancePercent;
}

void UartLink::deliver(std::uint8_t byte, std::uint32_t errors) {
    if (toRouted_() && to_.receive(byte, errors))
        ++delivered_;
    else
        ++lost_;
}

}  // namespace sim
