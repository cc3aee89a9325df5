#include "sim/devices/serial_cable/uart_link.h"

#include "board/regs/uart.h"
#include "sim/peripherals/uart/frame_format.h"

namespace sim {

namespace {

constexpr std::uint64_t kWhole = 100;
constexpr std::uint64_t kSixtyFourths = Uart::kSixtyFourths;
using Wide = unsigned __int128;  // a frame's picoseconds times a number of bits

// A frame of `uart` at its latched settings: its picoseconds times 64 (exact), and its length.
std::uint64_t frameSixtyFourthPicoseconds(const Uart& uart) {
    return uart.frameSixtyFourths() * uart.baudClock().period().picoseconds();
}
Time frameLength(const Uart& uart) { return picoseconds(frameSixtyFourthPicoseconds(uart) / kSixtyFourths); }

}  // namespace

UartLink::UartLink(Clock& clock, Uart& from, Routed fromRouted, Uart& to, Routed toRouted)
    : from_(from),
      fromRouted_(std::move(fromRouted)),
      to_(to),
      toRouted_(std::move(toRouted)),
      receiver_(
          clock,
          [this](Time, const DecodedFrame& f) {
              std::uint32_t errors = 0;
              if (f.framingError) errors |= UARTDR_FE;
              if (f.parityError) errors |= UARTDR_PE;
              if (f.breakError) errors |= UARTDR_BE;
              deliver(f.data, errors);
          },
          SerialFrame{}, 1, 1) {
    started_ = from_.frameStarted.subscribe([this](Time, std::uint8_t byte) {
        if (!fromRouted_()) return;  // the frame never leaves the chip
        const bool direct = settingsAgree() && !receiver_.receiving();
        direct_.push_back(direct);
        if (direct) return;
        if (to_.frameSixtyFourths() == 0) {
            ++lost_;  // the receiver's baud generator is stopped: it samples nothing
            return;
        }
        // The receiving UART samples at its bit time: its frame's picoseconds over its bits.
        const SerialFrame format = serialFrame(to_.lineControl());
        const std::uint64_t bitNum = frameSixtyFourthPicoseconds(to_);
        const std::uint64_t bitDen = kSixtyFourths * format.bits();
        if (!receiver_.hasFormat(format, bitNum, bitDen)) receiver_.setFormat(format, bitNum, bitDen);
        receiver_.frame(frameLevels(byte, from_.lineControl()), frameLength(from_));
    });
    transmitted_ = from_.transmitted.subscribe([this](Time, std::uint8_t byte) {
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
    // One bit of each, compared as lengths: a frame's picoseconds over its bits, both sides
    // multiplied by the two frames' bits.
    const Wide a = Wide{frameSixtyFourthPicoseconds(from_)} * frameBits(to_.lineControl());
    const Wide b = Wide{frameSixtyFourthPicoseconds(to_)} * frameBits(from_.lineControl());
    return (a > b ? a - b : b - a) * kWhole <= b * kTolerancePercent;
}

void UartLink::deliver(std::uint8_t byte, std::uint32_t errors) {
    if (toRouted_() && to_.receive(byte, errors))
        ++delivered_;
    else
        ++lost_;
}

}  // namespace sim
