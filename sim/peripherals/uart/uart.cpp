#include "sim/peripherals/uart/uart.h"

#include "sim/peripherals/uart/frame_format.h"

namespace sim {

namespace {

constexpr std::uint32_t kFractionSteps = 64;  // FBRD counts 1/64ths of the divisor
constexpr Cycles kNormalSampling = 16;
constexpr Cycles kHighSpeedSampling = 8;

}  // namespace

Uart::~Uart() {
    if (shifting_) clock_.cancel(shiftEvent_);
}

std::size_t Uart::depth() const { return (lcrh_ & UARTLCRH_FEN) ? kFifoDepth : 1; }

bool Uart::receiverEnabled() const { return (ctl_ & UARTCTL_UARTEN) && (ctl_ & UARTCTL_RXE); }
bool Uart::transmitterEnabled() const { return (ctl_ & UARTCTL_UARTEN) && (ctl_ & UARTCTL_TXE); }

Cycles Uart::frameSixtyFourths() const {
    // A zero integer divisor stops the baud generator.
    if (lineIbrd_ == 0) return 0;
    const Cycles sampling = (ctl_ & UARTCTL_HSE) ? kHighSpeedSampling : kNormalSampling;
    const Cycles divisor = Cycles{lineIbrd_} * kFractionSteps + lineFbrd_;
    return frameBits(lcrh_) * sampling * divisor;
}

Cycles Uart::frameCycles() const { return (frameSixtyFourths() + kFractionSteps / 2) / kFractionSteps; }

std::uint32_t Uart::flags() const {
    std::uint32_t fr = 0;
    if (shifting_ || !tx_.empty()) fr |= UARTFR_BUSY;
    if (rx_.empty()) fr |= UARTFR_RXFE;
    if (tx_.size() >= depth()) fr |= UARTFR_TXFF;
    if (rx_.size() >= depth()) fr |= UARTFR_RXFF;
    if (tx_.empty()) fr |= UARTFR_TXFE;
    return fr;
}

std::uint32_t Uart::read(std::uint32_t offset) {
    switch (offset) {
    case UARTDR: return readData();
    case UARTRSR: return rsr_;
    case UARTFR: return flags();
    case UARTIBRD: return ibrd_;
    case UARTFBRD: return fbrd_;
    case UARTLCRH: return lcrh_;
    case UARTCTL: return ctl_;
    case UARTCC: return cc_;
    default: reportUnknown(false, offset, 0); return 0;
    }
}

void Uart::write(std::uint32_t offset, std::uint32_t value) {
    switch (offset) {
    case UARTDR: writeData(value); break;
    case UARTECR: rsr_ = 0; break;
    case UARTFR: break;  // read only
    case UARTIBRD: ibrd_ = value & UARTIBRD_MASK; break;
    case UARTFBRD: fbrd_ = value & UARTFBRD_MASK; break;
    case UARTLCRH:
        lcrh_ = value & UARTLCRH_MASK;
        lineIbrd_ = ibrd_;
        lineFbrd_ = fbrd_;
        break;
    case UARTCTL:
        ctl_ = value & UARTCTL_MASK;
        startTransmit();
        break;
    case UARTCC: cc_ = value & UARTCC_MASK; break;
    default: reportUnknown(true, offset, value); break;
    }
}

std::uint32_t Uart::readData() {
    if (rx_.empty()) return 0;
    const Received r = rx_.front();
    rx_.pop_front();
    std::uint32_t value = r.data | r.errors;
    if (overrunPending_) {
        value |= UARTDR_OE;
        overrunPending_ = false;
    }
    return value;
}

void Uart::writeData(std::uint32_t value) {
    // A write to a full FIFO is lost, as on the chip.
    if (tx_.size() >= depth()) return;
    tx_.push_back(static_cast<std::uint8_t>(value & UARTDR_DATA));
    startTransmit();
}

bool Uart::receive(std::uint8_t byte) {
    if (!receiverEnabled()) return false;
    if (rx_.size() >= depth()) {
        rsr_ |= UARTRSR_OE;
        overrunPending_ = true;
        return false;
    }
    rx_.push_back({byte, 0});
    return true;
}

void Uart::startTransmit() {
    if (shifting_ || tx_.empty() || !transmitterEnabled() || lineIbrd_ == 0) return;
    shiftByte_ = tx_.front();
    tx_.pop_front();
    shifting_ = true;
    frameStarted.emit(clock_.now(), shiftByte_);
    // Carry the fractional cycles so that a long stream keeps the exact line rate.
    const Cycles sixtyFourths = frameSixtyFourths() + lineRemainder_;
    lineRemainder_ = sixtyFourths % kFractionSteps;
    shiftEvent_ = clock_.scheduleIn(sixtyFourths / kFractionSteps, [this] { finishTransmit(); });
}

void Uart::finishTransmit() {
    shifting_ = false;
    transmitted.emit(clock_.now(), shiftByte_);
    startTransmit();
}

}  // namespace sim
