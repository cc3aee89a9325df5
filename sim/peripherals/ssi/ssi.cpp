/*
 * Ties the registers of a synchronous serial port to two FIFOs, and derives the interrupts, the
 * uDMA requests and the idle pin levels from them. A word written to SSIDR enters tx_, from where
 * startWhenReady() puts it on the line if the port is a master able to send; pushReceived() brings
 * a received word into rx_ for SSIDR to read. Code that changes a FIFO or ends a frame calls
 * updateInterrupts() afterwards, because SSIRIS and the requests are stored levels, not worked out
 * on reading. Scheduled events are tracked by id, with 0 for none pending.
 */
#include "sim/peripherals/ssi/ssi.h"

#include <array>
#include <string>
#include <utility>

namespace sim {

// line_ starts on the system clock because startWhenReady() reads line_->ticks() before the first
// frame has latched a clock of its own.
Ssi::Ssi(Clock& clock, ChipClocks& clocks)
    : clock_(clock),
      clocks_(clocks),
      systemClock_(clock, clocks.system),
      piosc_(clock, clocks.piosc),
      line_(&systemClock_) {
    // Write functions get the value written and the register's value before it. SSIDR has two ways
    // to read: readData() pops the word, while nextData() shows the same word and leaves the FIFO
    // alone. SSIMIS is worked out on each read from SSIRIS and SSIIM, so it needs no update of its
    // own.
    std::vector<Register> rows{
        {"SSICR0",
         SSICR0,
         0,
         SSICR0_MASK,
         Access::ReadWrite,
         16,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { driveIdle(); }},
        {"SSICR1",
         SSICR1,
         0,
         SSICR1_MASK,
         Access::ReadWrite,
         5,
         0,
         {},
         [this](std::uint32_t, std::uint32_t before) { controlWritten(before); }},
        {"SSIDR", SSIDR, 0, SSIDR_DATA, Access::ReadWrite, 16, 0, [this](std::uint32_t) { return readData(); },
         [this](std::uint32_t written, std::uint32_t) { writeData(written); },
         [this](std::uint32_t) { return nextData(); }},
        {"SSISR", SSISR, SSISR_RESET, 0, Access::ReadOnly, 5, 0, [this](std::uint32_t) { return status(); }},
        {"SSICPSR", SSICPSR, 0, SSICPSR_CPSDVSR_MASK, Access::ReadWrite, 8},
        {"SSIIM",
         SSIIM,
         0,
         SSIINT_ALL,
         Access::ReadWrite,
         4,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { updateInterrupts(); }},
        {"SSIRIS", SSIRIS, SSIRIS_RESET, 0, Access::ReadOnly, 4},
        {"SSIMIS", SSIMIS, 0, 0, Access::ReadOnly, 4, 0,
         [this](std::uint32_t) { return registers().value(SSIRIS) & registers().value(SSIIM); }},
        {"SSIICR",
         SSIICR,
         0,
         SSIICR_MASK,
         Access::WriteOnly,
         2,
         0,
         {},
         [this](std::uint32_t written, std::uint32_t) {
             // Only the latched bits can be cleared here; the TX and RX bits follow the FIFO
             // levels and go away when those change.
             registers().value(SSIRIS) &= ~(written & SSIICR_MASK);
             updateInterrupts();
         }},
        {"SSIDMACTL",
         SSIDMACTL,
         0,
         SSIDMACTL_MASK,
         Access::ReadWrite,
         2,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { updateInterrupts(); }},
        {"SSICC", SSICC, 0, SSICC_CS_MASK, Access::ReadWrite, 4},
    };
    // Offsets and ID values are paired by index, so both tables must keep the order of the
    // register numbers.
    constexpr std::array<std::uint32_t, 8> kPeriphIdOffsets{SSIPeriphID0, SSIPeriphID1, SSIPeriphID2, SSIPeriphID3,
                                                            SSIPeriphID4, SSIPeriphID5, SSIPeriphID6, SSIPeriphID7};
    for (unsigned n = 0; n < kPeriphIdOffsets.size(); ++n)
        rows.push_back(
            {"SSIPeriphID" + std::to_string(n), kPeriphIdOffsets[n], SSI_PERIPH_ID[n], 0, Access::ReadOnly, 8});
    constexpr std::array<std::uint32_t, 4> kCellIdOffsets{SSIPCellID0, SSIPCellID1, SSIPCellID2, SSIPCellID3};
    for (unsigned n = 0; n < kCellIdOffsets.size(); ++n)
        rows.push_back({"SSIPCellID" + std::to_string(n), kCellIdOffsets[n], SSI_PCELL_ID[n], 0, Access::ReadOnly, 8});
    define(std::move(rows));

    // Frame and clock edges drive the slave, so they are subscribed to. receivePin is not: its
    // level is read at the moment a bit is sampled.
    subscriptions_.push_back(framePin.changed.subscribe([this](bool high) { slaveFrameChanged(high); }));
    subscriptions_.push_back(clockPin.changed.subscribe([this](bool high) { slaveClockChanged(high); }));
    // Must follow define(), as it reads SSICR0 and SSICR1. The pins are not connected yet; they
    // remember these drives and pass them on in connect().
    driveIdle();
}

// The pending callbacks capture this, so none may outlive the object.
Ssi::~Ssi() { cancelEvents(); }

std::unique_ptr<Block> Ssi::build(const BlockSite& site) { return std::make_unique<Ssi>(site.clock, site.clocks); }

void Ssi::addState(BlockState& state) const {
    RegisterBlock::addState(state);
    // Event ids are reduced to pending or not. Each uDMA request packs into two bits, single in
    // bit 0 and burst in bit 1, so 3 means both.
    state.insert(state.end(), {{"transmit FIFO", tx_.size()},
                               {"receive FIFO", rx_.size()},
                               {"frame active", frameActive_},
                               {"line bits", lineBits_},
                               {"transmit shifter", txShift_},
                               {"receive shifter", rxShift_},
                               {"bits sampled", sampled_},
                               {"tick", tick_},
                               {"frame tick", frameTick_},
                               {"next loaded", nextLoaded_},
                               {"quiet until", quietUntil_},
                               {"tick event", tickEvent_ != 0},
                               {"start event", startEvent_ != 0},
                               {"wake event", wakeEvent_ != 0},
                               {"slave armed", slaveArmed_},
                               {"slave in word", slaveInWord_},
                               {"time-out event", timeoutEvent_ != 0},
                               {"interrupt line", lineAsserted_},
                               {"SSInClk drive", static_cast<std::uint64_t>(clockPin.driven())},
                               {"SSInFss drive", static_cast<std::uint64_t>(framePin.driven())},
                               {"SSInTx drive", static_cast<std::uint64_t>(transmitPin.driven())},
                               {"RX request", rxRequest.single() | rxRequest.burst() << 1},
                               {"TX request", txRequest.single() | txRequest.burst() << 1}});
}

void Ssi::writeState(json::Object& state) const {
    // Indexed by the value of Format, so the names must stay in the order of that enum.
    const char* formats[] = {"freescale", "ti", "microwire", "reserved"};
    const double bit = bitCycles();
    state.add("enabled", enabled())
        .add("mode", master() ? "master" : "slave")
        .add("format", formats[static_cast<unsigned>(format())])
        .add("spo", (cr0() & SSICR0_SPO) != 0)
        .add("sph", (cr0() & SSICR0_SPH) != 0)
        .add("bits", std::uint64_t{dataBits()})
        .add("bit_rate_hz", bit == 0 ? 0.0 : static_cast<double>(clocks_.system.hz()) / bit)
        .add("loopback", (cr1() & SSICR1_LBM) != 0)
        .add("transmit_fifo", std::uint64_t{tx_.size()})
        .add("receive_fifo", std::uint64_t{rx_.size()})
        .add("busy", busy());
}

void Ssi::reset() {
    RegisterBlock::reset();
    // Events go first, so that no tick of the old frame runs on the cleared state.
    cancelEvents();
    tx_.clear();
    rx_.clear();
    frameActive_ = nextLoaded_ = false;
    slaveArmed_ = slaveInWord_ = false;
    lineFormat_ = Format::Freescale;
    lineBits_ = sampled_ = 0;
    lineSph_ = lineSpo_ = loopback_ = false;
    txShift_ = rxShift_ = nextWord_ = 0;
    // quietUntil_ counts ticks of line_, so the two are reset together.
    line_ = &systemClock_;
    origin_ = quietUntil_ = wakeAt_ = 0;
    tick_ = frameTick_ = 0;
    half_ = 0;
    // Runs after the FIFOs and the frame flags are cleared, as it derives its levels from them.
    // driveIdle() also needs frameActive_ false, or a master would leave the pins as they were.
    updateInterrupts();
    driveIdle();
}

void Ssi::cancelEvents() {
    // An event's callback zeroes its id when it fires, so an id other than 0 still stands for a
    // pending event.
    for (Clock::EventId* event : {&tickEvent_, &startEvent_, &wakeEvent_, &timeoutEvent_})
        if (*event) clock_.cancel(std::exchange(*event, 0));
}

Ssi::Format Ssi::format() const {
    switch (cr0() & SSICR0_FRF_MASK) {
    case SSICR0_FRF_MOTO: return Format::Freescale;
    case SSICR0_FRF_TI: return Format::Ti;
    case SSICR0_FRF_NMW: return Format::Microwire;
    default: return Format::Reserved;
    }
}

// DSS holds the size less one: 7 gives 8 bits and 15 gives 16. The reserved values below
// SSICR0_DSS_4 give 0, which framesCanRun() refuses.
unsigned Ssi::dataBits() const {
    const std::uint32_t dss = cr0() & SSICR0_DSS_MASK;
    return dss < SSICR0_DSS_4 ? 0 : dss + 1;
}

const ClockDomain& Ssi::bitClock() const {
    return (registers().value(SSICC) & SSICC_CS_MASK) == SSICC_CS_PIOSC ? piosc_ : systemClock_;
}

std::uint64_t Ssi::halfPeriodTicks() const {
    const std::uint64_t scr = (cr0() & SSICR0_SCR_MASK) >> SSICR0_SCR_SHIFT;
    if (bitClock().hz() == 0) return 0;
    // With CPSDVSR = 4 and SCR = 4 this is 4 x 5 / 2 = 10 ticks, so a bit lasts 20.
    return std::uint64_t{registers().value(SSICPSR)} * (1 + scr) / 2;
}

double Ssi::bitCycles() const {
    const std::uint64_t source = bitClock().hz();
    if (source == 0) return 0;
    // Converts from ticks of the bit clock to system clock cycles. If the system clock runs five
    // times as fast as the PIOSC, a half period of 1 PIOSC tick gives 2 x 1 x 5 = 10 cycles.
    return 2.0 * static_cast<double>(halfPeriodTicks()) * static_cast<double>(clocks_.system.hz()) /
           static_cast<double>(source);
}

// The half period must not be 0: all ticks of a frame would then fall on its starting time.
bool Ssi::framesCanRun() const {
    const Format f = format();
    return (f == Format::Freescale || f == Format::Ti) && dataBits() != 0 && halfPeriodTicks() != 0;
}

// Queued words count as busy even while SSE is clear, and they keep BSY set through the SSInFss
// gap between two words, when frameActive_ is false.
bool Ssi::busy() const { return !tx_.empty() || frameActive_ || slaveInWord_; }

std::uint32_t Ssi::status() const {
    std::uint32_t s = 0;
    if (tx_.empty()) s |= SSISR_TFE;
    if (tx_.size() < kFifoDepth) s |= SSISR_TNF;
    if (!rx_.empty()) s |= SSISR_RNE;
    if (rx_.size() >= kFifoDepth) s |= SSISR_RFF;
    if (busy()) s |= SSISR_BSY;
    return s;
}

std::uint32_t Ssi::nextData() const { return rx_.empty() ? 0 : rx_.front(); }

std::uint32_t Ssi::readData() {
    if (rx_.empty()) return 0;
    const std::uint16_t word = rx_.front();
    rx_.pop_front();
    // Comes after the pop so that the levels see the new count: going from 4 words to 3 drops the
    // RX interrupt and the burst request.
    updateInterrupts();
    return word;
}

void Ssi::writeData(std::uint32_t value) {
    // A write to a full FIFO is lost, as on the chip.
    if (tx_.size() >= kFifoDepth) return;
    tx_.push_back(static_cast<std::uint16_t>(value & SSIDR_DATA));
    updateInterrupts();
    // An idle, enabled master takes the word into its shifter at once, so nine quick writes can
    // fit: one on the line and eight in the FIFO.
    startWhenReady();
}

std::uint16_t Ssi::popTransmit() {
    // A slave with nothing queued shifts out this 0. The master's callers check tx_ first, so they
    // never send a word that was not written.
    if (tx_.empty()) return 0;
    const std::uint16_t word = tx_.front();
    tx_.pop_front();
    updateInterrupts();
    return word;
}

void Ssi::pushReceived(std::uint16_t word) {
    if (rx_.size() >= kFifoDepth) {
        latch(SSIINT_ROR);  // the word is lost; what the FIFO holds stays
        return;
    }
    // lineBits_ is the size latched for this word, so a later write to SSICR0 does not change the
    // mask; 8 bits give 0xFF.
    rx_.push_back(static_cast<std::uint16_t>(word & wordMask(lineBits_)));
    updateInterrupts();
    restartTimeout();
}

void Ssi::controlWritten(std::uint32_t before) {
    std::uint32_t& value = registers().value(SSICR1);
    // The register already holds the new value here. A single write that clears SSE and flips MS
    // therefore leaves MS as it was; changing the mode takes a second write.
    if (before & SSICR1_SSE) value = (value & ~SSICR1_MS) | (before & SSICR1_MS);
    // Compared after MS is restored, so a refused mode change does not cancel the word on the
    // line.
    const std::uint32_t changed = before ^ value;
    if (changed & SSICR1_MS) {
        // A word of the other mode on the line ends where it is.
        for (Clock::EventId* event : {&tickEvent_, &startEvent_, &wakeEvent_})
            if (*event) clock_.cancel(std::exchange(*event, 0));
        frameActive_ = nextLoaded_ = false;
        slaveArmed_ = slaveInWord_ = false;
    }
    // A master needs no such step: its word runs to the end, and enabled() is checked before
    // another one starts.
    if ((changed & SSICR1_SSE) && !enabled() && !master()) slaveRelease();
    updateInterrupts();
    driveIdle();
    if (master()) {
        startWhenReady();
    } else if ((changed & (SSICR1_SSE | SSICR1_MS)) && slaveRuns()) {
        // Enabled while already selected: the selection counts from now.
        slaveFrameChanged(framePin.high());
    }
}

void Ssi::updateInterrupts() {
    const bool endOfTransmission = cr1() & SSICR1_EOT;
    std::uint32_t levels = 0;
    // With EOT the interrupt waits for the last word to leave the line, so endFrame() has to call
    // this even though no FIFO changes there. Without it, 4 queued words raise TX and a fifth
    // drops it.
    if (endOfTransmission ? tx_.empty() && !busy() : tx_.size() <= kHalfFifo) levels |= SSIINT_TX;
    if (rx_.size() >= kHalfFifo) levels |= SSIINT_RX;
    std::uint32_t& ris = registers().value(SSIRIS);
    // Keeps the latched bits and replaces the level bits, so TX and RX can fall as well as rise.
    ris = (ris & SSIICR_MASK) | levels;

    const std::uint32_t dma = registers().value(SSIDMACTL);
    const bool txOn = dma & SSIDMACTL_TXDMAE, rxOn = dma & SSIDMACTL_RXDMAE;
    // With 5 words queued, 3 places are free: single is set and burst, which needs 4, is not.
    txRequest.set(txOn && tx_.size() < kFifoDepth, txOn && kFifoDepth - tx_.size() >= kHalfFifo);
    rxRequest.set(rxOn && !rx_.empty(), rxOn && rx_.size() >= kHalfFifo);

    const bool asserted = interruptAsserted();
    // Subscribers hear of changes only, however often the levels are recomputed.
    if (asserted == lineAsserted_) return;
    lineAsserted_ = asserted;
    interruptChanged.emit(asserted);
}

void Ssi::latch(std::uint32_t bits) {
    registers().value(SSIRIS) |= bits;
    updateInterrupts();
}

void Ssi::restartTimeout() {
    // Each word accepted into the FIFO starts the count afresh. A half period of 10 ticks gives 10
    // x 2 x 32 = 640 ticks.
    if (timeoutEvent_) clock_.cancel(std::exchange(timeoutEvent_, 0));
    const std::uint64_t half = halfPeriodTicks();
    if (half == 0) return;
    timeoutEvent_ = bitClock().scheduleIn(half * 2 * kTimeoutBits, [this] {
        timeoutEvent_ = 0;
        // The words may have been read since the count began; reading does not cancel the event,
        // so the FIFO is checked here.
        if (!rx_.empty()) latch(SSIINT_RT);
    });
}

void Ssi::driveIdle() {
    if (master()) {
        // During a frame the step functions own the pins, so a write to SSICR0 must not disturb
        // them; endFrame() calls this again once the frame is over.
        if (frameActive_) return;
        const bool ti = format() == Format::Ti;
        // SPO has no effect on a TI clock, which idles low.
        clockPin.drive(!ti && (cr0() & SSICR0_SPO) ? Drive::High : Drive::Low);
        framePin.drive(ti ? Drive::Low : Drive::High);
        transmitPin.drive(ti ? Drive::None : Drive::Low);
        return;
    }
    clockPin.drive(Drive::None);
    framePin.drive(Drive::None);
    // A slave in the middle of a word keeps its data on SSInTx; clock and frame belong to the
    // outside master and are always released.
    if (!slaveInWord_) transmitPin.drive(Drive::None);
}

}  // namespace sim
