/*
 * Emulates a serial port at the level of whole frames: a byte written to UARTDR queues in the
 * transmit FIFO, moves to a shift register, and leaves one scheduled frame time later, either
 * through a signal or, in loopback, into this module's own receiver. Received bytes queue with
 * their error bits until UARTDR is read. FIFO changes run through fifoChanged, which derives the
 * interrupts, U1RTS and the DMA requests from the fill levels, while setRaw drives the interrupt
 * line. Frame timing uses the divisor latched by a UARTLCRH write, so nothing is sent until that
 * has happened with a nonzero UARTIBRD.
 */
#include "sim/peripherals/uart/uart.h"

#include <algorithm>
#include <array>

#include "sim/peripherals/uart/frame_format.h"

namespace sim {

namespace {

constexpr std::uint64_t kFractionSteps = Uart::kSixtyFourths;  // FBRD counts 1/64ths of the divisor
constexpr std::uint64_t kNormalSampling = 16;
constexpr std::uint64_t kHighSpeedSampling = 8;
// Trigger levels of UARTIFLS's settings 0..4 in FIFO entries; the reserved settings act as the last.
constexpr std::array<std::size_t, 5> kTriggerEntries{2, 4, 8, 12, 14};
// A receive FIFO that holds data and gets no more for this many bit times raises the time-out.
constexpr std::uint64_t kTimeoutBits = 32;

// The shift selects the receive or the transmit field of UARTIFLS. A setting past the table's end
// is clamped to index 4, so 5 gives 14 entries instead of reading outside the array.
std::size_t triggerEntries(std::uint32_t ifls, std::uint32_t shift) {
    const std::uint32_t setting = (ifls >> shift) & UARTIFLS_FIELD;
    return kTriggerEntries[std::min<std::size_t>(setting, kTriggerEntries.size() - 1)];
}

}  // namespace

Uart::Uart(Clock& clock, ChipClocks& clocks, unsigned instance)
    : clock_(clock), systemClock_(clock, clocks.system), piosc_(clock, clocks.piosc), instance_(instance) {
    // The write callbacks get the value written and the value before it. UARTDR has a third
    // callback, which looks at the next byte without taking it from the FIFO. The UARTIM row calls
    // setRaw with no bits: the raw status stays as it is, but the interrupt line is worked out
    // again under the new mask.
    std::vector<Register> rows{
        {"UARTDR", UARTDR, 0, 0, Access::ReadWrite, 12, 0, [this](std::uint32_t) { return readData(); },
         [this](std::uint32_t written, std::uint32_t) { writeData(written); },
         [this](std::uint32_t) { return nextData(); }},
        // A write of any value to UARTECR clears the receive status.
        {"UARTRSR",
         UARTRSR,
         0,
         0,
         Access::ReadWrite,
         4,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { registers().value(UARTRSR) = 0; }},
        {"UARTFR", UARTFR, UARTFR_TXFE | UARTFR_RXFE, 0, Access::ReadOnly, 8, 0,
         [this](std::uint32_t) { return flags(); }},
        {"UARTILPR", UARTILPR, 0, UARTILPR_MASK, Access::ReadWrite, 8},
        {"UARTIBRD", UARTIBRD, 0, UARTIBRD_MASK, Access::ReadWrite, 16},
        {"UARTFBRD", UARTFBRD, 0, UARTFBRD_MASK, Access::ReadWrite, 6},
        {"UARTLCRH",
         UARTLCRH,
         0,
         UARTLCRH_MASK,
         Access::ReadWrite,
         8,
         0,
         {},
         [this](std::uint32_t, std::uint32_t before) { lineControlWritten(before); }},
        {"UARTCTL",
         UARTCTL,
         UARTCTL_RESET,
         UARTCTL_MASK,
         Access::ReadWrite,
         16,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { controlWritten(); }},
        {"UARTIFLS",
         UARTIFLS,
         UARTIFLS_RESET,
         UARTIFLS_MASK,
         Access::ReadWrite,
         6,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { fifoChanged(); }},
        {"UARTIM",
         UARTIM,
         0,
         UARTINT_ALL,
         Access::ReadWrite,
         13,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { setRaw(0, false); }},
        {"UARTRIS", UARTRIS, 0, 0, Access::ReadOnly, 13},
        {"UARTMIS", UARTMIS, 0, 0, Access::ReadOnly, 13, 0, [this](std::uint32_t) { return maskedInterrupts(); }},
        {"UARTICR",
         UARTICR,
         0,
         UARTINT_ALL,
         Access::WriteOnly,
         13,
         0,
         {},
         [this](std::uint32_t written, std::uint32_t) { setRaw(written & UARTINT_ALL, false); }},
        {"UARTDMACTL",
         UARTDMACTL,
         0,
         UARTDMACTL_MASK,
         Access::ReadWrite,
         3,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { updateDmaRequests(); }},
        {"UART9BITADDR", UART9BITADDR, 0, UART9BITADDR_MASK, Access::ReadWrite, 16},
        {"UART9BITAMASK", UART9BITAMASK, UART9BITAMASK_RESET, UART9BITAMASK_MASK, Access::ReadWrite, 8},
        {"UARTPP", UARTPP, UARTPP_RESET, 0, Access::ReadOnly},
        {"UARTCC", UARTCC, 0, UARTCC_MASK, Access::ReadWrite, 4},
    };
    constexpr std::array<std::uint32_t, 8> kPeriphIdOffsets{UARTPeriphID0, UARTPeriphID1, UARTPeriphID2, UARTPeriphID3,
                                                            UARTPeriphID4, UARTPeriphID5, UARTPeriphID6, UARTPeriphID7};
    for (unsigned n = 0; n < kPeriphIdOffsets.size(); ++n)
        rows.push_back(
            {"UARTPeriphID" + std::to_string(n), kPeriphIdOffsets[n], UART_PERIPH_ID[n], 0, Access::ReadOnly, 8});
    constexpr std::array<std::uint32_t, 4> kCellIdOffsets{UARTPCellID0, UARTPCellID1, UARTPCellID2, UARTPCellID3};
    for (unsigned n = 0; n < kCellIdOffsets.size(); ++n)
        rows.push_back(
            {"UARTPCellID" + std::to_string(n), kCellIdOffsets[n], UART_PCELL_ID[n], 0, Access::ReadOnly, 8});
    define(std::move(rows));
    // This has to follow define, because the trigger levels, U1RTS and DMA requests are computed
    // from register values.
    fifoChanged();
}

// Both scheduled callbacks capture this object, so neither event may outlive it.
Uart::~Uart() {
    if (shifting_) clock_.cancel(shiftEvent_);
    if (timeoutPending_) clock_.cancel(timeoutEvent_);
}

std::unique_ptr<Block> Uart::build(const BlockSite& site) {
    return std::make_unique<Uart>(site.clock, site.clocks, site.instance);
}

void Uart::addState(BlockState& state) const {
    RegisterBlock::addState(state);
    state.insert(state.end(), {{"receive FIFO", rx_.size()},
                               {"transmit FIFO", tx_.size()},
                               {"shifting", shifting_},
                               {"latched IBRD", lineIbrd_},
                               {"latched FBRD", lineFbrd_},
                               {"overrun pending", overrunPending_},
                               {"line remainder", lineRemainder_},
                               {"receive at trigger", rxAtTrigger_},
                               {"transmit at trigger", txAtTrigger_},
                               {"receive time-out pending", timeoutPending_},
                               {"interrupt line", lineAsserted_},
                               {"U1CTS", cts_},
                               {"U1RTS", rtsAsserted_},
                               {"RX single request", rxDma_.single()},
                               {"RX burst request", rxDma_.burst()},
                               {"TX single request", txDma_.single()},
                               {"TX burst request", txDma_.burst()}});
}

void Uart::writeState(json::Object& state) const {
    const std::uint64_t sampling = (ctl() & UARTCTL_HSE) ? kHighSpeedSampling : kNormalSampling;
    const double divisor = lineIbrd_ + static_cast<double>(lineFbrd_) / kFractionSteps;
    // The rate comes from the latched divisor, not from what UARTIBRD and UARTFBRD hold now. With
    // a 16 MHz clock, 16 samples a bit, and 104 and 11 latched, the divisor is 104.171875 and the
    // rate about 9599.5 baud. The zero test keeps a stopped generator from dividing by zero.
    state.add("enabled", (ctl() & UARTCTL_UARTEN) != 0)
        .add("baud", frameSixtyFourths() == 0
                         ? 0.0
                         : static_cast<double>(baudClock().hz()) / (static_cast<double>(sampling) * divisor))
        .add("frame", serialFrame(lineControl()).text())
        .add("transmit_fifo", std::uint64_t{tx_.size()})
        .add("receive_fifo", std::uint64_t{rx_.size()})
        .add("busy", (flags() & UARTFR_BUSY) != 0)
        .add("loopback", (ctl() & UARTCTL_LBE) != 0);
    if (hasFlowControl()) state.add("cts", cts_).add("rts", rtsAsserted_);
}

// The registers go back first, since setRaw and fifoChanged at the end read them. The U1CTS level
// is kept, as it is an input set from outside.
void Uart::reset() {
    RegisterBlock::reset();
    if (shifting_) clock_.cancel(shiftEvent_);
    if (timeoutPending_) clock_.cancel(timeoutEvent_);
    shifting_ = timeoutPending_ = overrunPending_ = false;
    rx_.clear();
    tx_.clear();
    lineIbrd_ = lineFbrd_ = 0;
    lineRemainder_ = 0;
    rxAtTrigger_ = false;
    // An empty transmit FIFO is already at its trigger level. Starting from true means fifoChanged
    // sees no crossing here, so a reset raises no transmit interrupt.
    txAtTrigger_ = true;
    setRaw(0, false);
    fifoChanged();
}

// With FEN clear each FIFO shrinks to a single holding entry, so one byte makes it full.
std::size_t Uart::depth() const { return (lineControl() & UARTLCRH_FEN) ? kFifoDepth : 1; }

bool Uart::receiverEnabled() const { return (ctl() & UARTCTL_UARTEN) && (ctl() & UARTCTL_RXE); }
bool Uart::transmitterEnabled() const { return (ctl() & UARTCTL_UARTEN) && (ctl() & UARTCTL_TXE); }

const ClockDomain& Uart::baudClock() const {
    return (registers().value(UARTCC) & UARTCC_CS_MASK) == UARTCC_CS_PIOSC ? piosc_ : systemClock_;
}

// The length of one frame in 1/64ths of a baud clock tick, or 0 if no frame can be timed; callers
// test for 0 before scheduling. With 104 and 11 latched the divisor is 104 x 64 + 11 = 6667, and a
// 10-bit frame at 16 samples a bit takes 10 x 16 x 6667 = 1,066,720.
std::uint64_t Uart::frameSixtyFourths() const {
    // A zero integer divisor stops the baud generator, and so does a clock that does not run.
    if (lineIbrd_ == 0 || baudClock().hz() == 0) return 0;
    const std::uint64_t sampling = (ctl() & UARTCTL_HSE) ? kHighSpeedSampling : kNormalSampling;
    const std::uint64_t divisor = std::uint64_t{lineIbrd_} * kFractionSteps + lineFbrd_;
    return frameBits(lineControl()) * sampling * divisor;
}

// Rounds to the nearest whole tick: 1,066,720 sixty-fourths are 16,667.5 ticks and give 16,668.
// startTransmit does not use this, as it carries the fraction over instead.
std::uint64_t Uart::frameTicks() const { return (frameSixtyFourths() + kFractionSteps / 2) / kFractionSteps; }

std::uint32_t Uart::flags() const {
    std::uint32_t fr = (hasFlowControl() && cts_) ? UARTFR_CTS : 0;
    // Busy covers queued bytes as well as the one being shifted, so it also reads 1 while bytes
    // wait for the transmitter to be enabled or for U1CTS.
    if (shifting_ || !tx_.empty()) fr |= UARTFR_BUSY;
    if (rx_.empty()) fr |= UARTFR_RXFE;
    if (tx_.size() >= depth()) fr |= UARTFR_TXFF;
    if (rx_.size() >= depth()) fr |= UARTFR_RXFF;
    if (tx_.empty()) fr |= UARTFR_TXFE;
    return fr;
}

std::size_t Uart::receiveTrigger() const {
    return (lineControl() & UARTLCRH_FEN) ? triggerEntries(registers().value(UARTIFLS), UARTIFLS_RX_SHIFT) : 1;
}

std::size_t Uart::transmitTrigger() const {
    // Without FIFOs the level is 0, so the transmit interrupt is raised when the single entry
    // empties.
    return (lineControl() & UARTLCRH_FEN) ? triggerEntries(registers().value(UARTIFLS), UARTIFLS_TX_SHIFT) : 0;
}

std::uint32_t Uart::maskedInterrupts() const { return registers().value(UARTRIS) & registers().value(UARTIM); }

// Sets or clears raw interrupt bits, then emits interruptChanged only if the line's level really
// changes. Changes to UARTRIS have to come through here, or the line would go stale.
void Uart::setRaw(std::uint32_t bits, bool on) {
    std::uint32_t& ris = registers().value(UARTRIS);
    ris = on ? ris | bits : ris & ~bits;
    const bool asserted = interruptAsserted();
    if (asserted == lineAsserted_) return;
    lineAsserted_ = asserted;
    interruptChanged.emit(asserted);
}

// Call this after any change to the FIFO contents, the FIFO depth or the trigger settings; the
// three updates each compare or recompute from the current levels.
void Uart::fifoChanged() {
    updateFifoInterrupts();
    updateRequestToSend();
    updateDmaRequests();
}

// The FIFO interrupts follow level crossings: the receive one is raised when the receive FIFO
// fills to its trigger level, the transmit one when the transmit FIFO drains to its level; each
// clears when the level goes back across (or through UARTICR).
void Uart::updateFifoInterrupts() {
    // The stored flag records the level, not the interrupt bit. If the trigger is 8 and firmware
    // clears the interrupt through UARTICR with 9 bytes waiting, a tenth byte does not raise it
    // again; the FIFO must first fall below 8 and refill.
    const bool rxAtTrigger = rx_.size() >= receiveTrigger();
    if (rxAtTrigger != rxAtTrigger_) {
        rxAtTrigger_ = rxAtTrigger;
        setRaw(UARTINT_RX, rxAtTrigger);
    }
    const bool txAtTrigger = tx_.size() <= transmitTrigger();
    if (txAtTrigger != txAtTrigger_) {
        txAtTrigger_ = txAtTrigger;
        setRaw(UARTINT_TX, txAtTrigger);
    }
}

// With RTSEN, U1RTS stays asserted until the receive FIFO fills to its trigger level; without
// it, U1RTS is the complement of UARTCTL.RTS's pin level, that is asserted while RTS is set.
void Uart::updateRequestToSend() {
    if (!hasFlowControl()) return;
    const bool asserted = (ctl() & UARTCTL_RTSEN) ? rx_.size() < receiveTrigger() : (ctl() & UARTCTL_RTS) != 0;
    if (asserted == rtsAsserted_) return;
    rtsAsserted_ = asserted;
    requestToSendChanged.emit(asserted);
}

// Receive: single while a byte waits, burst at the trigger level. Transmit: single while the FIFO
// has room, burst while it holds fewer than its trigger level.
void Uart::updateDmaRequests() {
    const std::uint32_t dmactl = registers().value(UARTDMACTL);
    const bool rx = dmactl & UARTDMACTL_RXDMAE, tx = dmactl & UARTDMACTL_TXDMAE;
    rxDma_.set(rx && !rx_.empty(), rx && rx_.size() >= receiveTrigger());
    // With FIFOs disabled the transmit trigger is 0, so no burst is requested and the transmitter
    // asks by single requests alone.
    txDma_.set(tx && tx_.size() < depth(), tx && tx_.size() < transmitTrigger());
}

void Uart::setClearToSend(bool asserted) {
    if (!hasFlowControl() || asserted == cts_) return;
    cts_ = asserted;
    setRaw(UARTINT_CTS, true);  // CTSRIS tells every change of U1CTS
    startTransmit();
}

// Setting UARTEN or TXE can release bytes already queued, hence the attempt to send. Clearing them
// does not cancel a frame under way.
void Uart::controlWritten() {
    updateRequestToSend();
    startTransmit();
}

void Uart::lineControlWritten(std::uint32_t before) {
    // Writes to UARTIBRD and UARTFBRD have no effect on timing until this latch, so firmware must
    // write UARTLCRH after them, even with an unchanged value.
    lineIbrd_ = registers().value(UARTIBRD);
    lineFbrd_ = registers().value(UARTFBRD);
    // Clearing FEN flushes both FIFOs; a byte already in the shift register still goes out.
    if ((before & UARTLCRH_FEN) && !(lineControl() & UARTLCRH_FEN)) {
        tx_.clear();
        rx_.clear();
    }
    fifoChanged();
}

// Gives the value readData would return, but leaves the FIFO, the pending overrun and the
// interrupts alone. The two must be kept in step.
std::uint32_t Uart::nextData() const {
    if (rx_.empty()) return 0;
    return rx_.front().data | rx_.front().errors | (overrunPending_ ? UARTDR_OE : 0);
}

std::uint32_t Uart::readData() {
    if (rx_.empty()) return 0;
    const Received r = rx_.front();
    rx_.pop_front();
    std::uint32_t value = r.data | r.errors;
    // The overrun is reported once, with the next byte read after it happened, which is not the
    // byte that was lost.
    if (overrunPending_) {
        value |= UARTDR_OE;
        overrunPending_ = false;
    }
    if (rx_.empty()) setRaw(UARTINT_RT, false);
    fifoChanged();
    return value;
}

void Uart::writeData(std::uint32_t value) {
    // A write to a full FIFO is lost, as on the chip.
    if (tx_.size() >= depth()) return;
    tx_.push_back(static_cast<std::uint8_t>(value & UARTDR_DATA));
    // The levels are updated before sending starts. With FIFOs disabled, the write first clears
    // the transmit interrupt (1 entry is above level 0); if the shifter is free, startTransmit
    // then takes the byte and the crossing back to 0 raises it again.
    fifoChanged();
    startTransmit();
}

// Returns whether the byte was stored. A disabled receiver ignores it without a trace; a full FIFO
// keeps its older bytes, drops the new one and records an overrun.
bool Uart::receive(std::uint8_t byte, std::uint32_t errors) {
    if (!receiverEnabled()) return false;
    if (rx_.size() >= depth()) {
        registers().value(UARTRSR) |= UARTRSR_OE;
        overrunPending_ = true;
        setRaw(UARTINT_OE, true);
        receiveError();
        return false;
    }
    errors &= UARTDR_FE | UARTDR_PE | UARTDR_BE;
    rx_.push_back({byte, errors});
    // UARTRSR keeps the errors of the bytes received until a write to UARTECR clears them.
    registers().value(UARTRSR) |= errors >> 8;
    std::uint32_t raised = 0;
    if (errors & UARTDR_FE) raised |= UARTINT_FE;
    if (errors & UARTDR_PE) raised |= UARTINT_PE;
    if (errors & UARTDR_BE) raised |= UARTINT_BE;
    setRaw(raised, true);
    // This comes before fifoChanged so that, with DMAERR set, RXDMAE is already clear when the
    // requests are recomputed for the faulty byte.
    if (raised) receiveError();
    fifoChanged();
    restartReceiveTimeout();
    return true;
}

// With DMAERR, an error in what arrives ends the receive requests: RXDMAE reads 0 until the
// firmware sets it again.
void Uart::receiveError() {
    if (!(registers().value(UARTDMACTL) & UARTDMACTL_DMAERR)) return;
    registers().value(UARTDMACTL) &= ~UARTDMACTL_RXDMAE;
    updateDmaRequests();
}

// Each stored byte starts the wait afresh; reading does not. The wait is rounded up to whole
// ticks: for a 10-bit frame of 1,066,720 sixty-fourths, 32 bit times are 3,413,504 sixty-fourths,
// or 53,336 ticks.
void Uart::restartReceiveTimeout() {
    if (timeoutPending_) clock_.cancel(timeoutEvent_);
    timeoutPending_ = false;
    const std::uint64_t bits = frameBits(lineControl());
    if (frameSixtyFourths() == 0) return;
    const std::uint64_t wait = (kTimeoutBits * frameSixtyFourths() / bits + kFractionSteps - 1) / kFractionSteps;
    timeoutPending_ = true;
    timeoutEvent_ = baudClock().scheduleIn(wait, [this] {
        timeoutPending_ = false;
        // Reads and flushes leave the event scheduled, so the FIFO may be empty by now, and then
        // there is nothing to report.
        if (!rx_.empty()) setRaw(UARTINT_RT, true);
    });
}

// Sends the next byte if everything allows it and otherwise does nothing, so it can be called
// whenever a condition may have changed.
void Uart::startTransmit() {
    if (shifting_ || tx_.empty() || !transmitterEnabled() || frameSixtyFourths() == 0) return;
    // With CTSEN a frame starts only while U1CTS is asserted; one already going out finishes.
    if (hasFlowControl() && (ctl() & UARTCTL_CTSEN) && !cts_) return;
    shiftByte_ = tx_.front();
    tx_.pop_front();
    // Set before the signals below, so that a listener writing another byte in response only
    // queues it and cannot start a second frame.
    shifting_ = true;
    // Loopback is fixed for the whole frame here; changing LBE midway affects the next one.
    loopedBack_ = ctl() & UARTCTL_LBE;
    if (!loopedBack_) frameStarted.emit(clock_.now(), shiftByte_);
    fifoChanged();
    // Carry the fractional ticks so that a long stream keeps the exact line rate.
    const std::uint64_t sixtyFourths = frameSixtyFourths() + lineRemainder_;
    // For frames of 1,066,720 sixty-fourths the first lasts 16,667 ticks and leaves 32; the second
    // then has 1,066,752, lasts 16,668 and leaves 0.
    lineRemainder_ = sixtyFourths % kFractionSteps;
    shiftEvent_ = baudClock().scheduleIn(sixtyFourths / kFractionSteps, [this] { finishTransmit(); });
}

void Uart::finishTransmit() {
    shifting_ = false;
    if (loopedBack_)
        receive(shiftByte_);
    else
        transmitted.emit(clock_.now(), shiftByte_);
    // The test must precede startTransmit. With one byte still queued, that call would empty the
    // FIFO and the end-of-transmission interrupt would come a frame early.
    if (tx_.empty() && (ctl() & UARTCTL_EOT)) setRaw(UARTINT_TX, true);
    startTransmit();
}

}  // namespace sim
