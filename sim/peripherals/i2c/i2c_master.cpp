#include "sim/peripherals/i2c/i2c_master.h"

#include <algorithm>
#include <utility>

namespace sim {

namespace {

constexpr std::uint32_t kCommandBits = I2CMCS_RUN | I2CMCS_START | I2CMCS_STOP | I2CMCS_ACK | I2CMCS_HS;
// The master code that opens a high-speed transfer is 00001xxx; this model sends xxx = 000.
constexpr std::uint8_t kMasterCode = 0x08;

}  // namespace

I2cMaster::I2cMaster(Clock& clock, const ChipClocks& clocks)
    : clock_(clock),
      clocks_(clocks),
      loopScl_(clock, "loopback SCL"),
      loopSda_(clock, "loopback SDA"),
      loopHold_(loopScl_.attach("slave")),
      slave_(registers(), [this] { updateLine(); }) {
    loopScl_.set(loopScl_.attach("pull-up"), Drive::PullUp);
    loopSda_.set(loopSda_.attach("pull-up"), Drive::PullUp);
    loopBus_.connect(loopScl_, loopSda_);
    loopClockWatch_ = loopBus_.clockChanged.subscribe([this] {
        if (loopback()) clockReleased();
    });
    define({
        {"I2CMSA", I2CMSA, 0, I2CMSA_MASK, Access::ReadWrite, 8},
        // Reads give the status; a write is a command.
        {"I2CMCS", I2CMCS, 0, kCommandBits, Access::WriteOnly, 8, 0, [this](std::uint32_t) { return status(); },
         [this](std::uint32_t written, std::uint32_t) { command(written); }},
        {"I2CMDR", I2CMDR, 0, I2CMDR_DATA, Access::ReadWrite, 8},
        {"I2CMTPR", I2CMTPR, I2CMTPR_RESET, I2CMTPR_MASK, Access::ReadWrite, 8},
        {"I2CMIMR",
         I2CMIMR,
         0,
         I2CMINT_ALL,
         Access::ReadWrite,
         2,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { setRaw(0, false); }},
        {"I2CMRIS", I2CMRIS, 0, 0, Access::ReadOnly, 2},
        {"I2CMMIS", I2CMMIS, 0, 0, Access::ReadOnly, 2, 0, [this](std::uint32_t) { return maskedInterrupts(); }},
        {"I2CMICR",
         I2CMICR,
         0,
         I2CMINT_ALL,
         Access::WriteOnly,
         2,
         0,
         {},
         [this](std::uint32_t written, std::uint32_t) { setRaw(written & I2CMINT_ALL, false); }},
        {"I2CMCR",
         I2CMCR,
         0,
         I2CMCR_MASK,
         Access::ReadWrite,
         7,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { configured(); }},
        {"I2CMCLKOCNT", I2CMCLKOCNT, 0, I2CMCLKOCNT_CNTL_MASK, Access::ReadWrite, 8},
        {"I2CMBMON", I2CMBMON, I2CMBMON_RESET, 0, Access::ReadOnly, 2, 0,
         [this](std::uint32_t) { return busMonitor(); }},
        {"I2CMCR2", I2CMCR2, 0, I2CMCR2_GFPW_MASK, Access::ReadWrite, 7},
        {"I2CSOAR", I2CSOAR, 0, I2CSOAR_MASK, Access::ReadWrite, 7},
        // Reads give the slave's status; a write is its control (DA).
        {"I2CSCSR", I2CSCSR, 0, I2CSCSR_DA, Access::WriteOnly, 6, 0, [this](std::uint32_t) { return slave_.status(); }},
        // A read takes the received byte; a write gives the byte the master reads next.
        {"I2CSDR", I2CSDR, 0, I2CSDR_MASK, Access::ReadWrite, 8, 0, [this](std::uint32_t) { return slave_.takeData(); },
         [this](std::uint32_t, std::uint32_t) { slave_.dataWritten(); }, [](std::uint32_t stored) { return stored; }},
        {"I2CSIMR",
         I2CSIMR,
         0,
         I2CSINT_ALL,
         Access::ReadWrite,
         3,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { updateLine(); }},
        {"I2CSRIS", I2CSRIS, 0, 0, Access::ReadOnly, 3},
        {"I2CSMIS", I2CSMIS, 0, 0, Access::ReadOnly, 3, 0, [this](std::uint32_t) { return slave_.maskedInterrupts(); }},
        {"I2CSICR",
         I2CSICR,
         0,
         I2CSINT_ALL,
         Access::WriteOnly,
         3,
         0,
         {},
         [this](std::uint32_t written, std::uint32_t) {
             registers().value(I2CSRIS) &= ~(written & I2CSINT_ALL);
             updateLine();
         }},
        {"I2CSOAR2", I2CSOAR2, 0, I2CSOAR2_MASK, Access::ReadWrite, 8},
        {"I2CSACKCTL", I2CSACKCTL, 0, I2CSACKCTL_MASK, Access::ReadWrite, 2},
        {"I2CPP", I2CPP, I2CPP_RESET, 0, Access::ReadOnly, 1},
        {"I2CPC", I2CPC, I2CPC_RESET, I2CPC_HS, Access::ReadWrite, 1},
    });
}

I2cMaster::~I2cMaster() { cancelEvents(); }

void I2cMaster::connect(I2cBus& bus, std::function<bool()> routed, I2cLines lines) {
    bus_ = &bus;
    routed_ = std::move(routed);
    lines_ = std::move(lines);
    clockWatch_ = bus.clockChanged.subscribe([this] {
        if (!loopback()) clockReleased();
    });
    answersWatch_ = bus.answersChanged.subscribe([this] { answersChanged(); });
    configured();
}

bool I2cMaster::routed() const { return loopback() || (bus_ && routed_ && routed_()); }

bool I2cMaster::sclHeldByOthers() const {
    // In loopback the slave is the only other party on the internal bus.
    if (loopback()) return loopBus_.clockHeld();
    if (!routed()) return false;
    return slaveScl_ == Drive::Low || (lines_.sclHeld ? lines_.sclHeld() : bus_->clockHeld());
}

bool I2cMaster::sdaHeldByOthers() const {
    if (loopback()) return loopBus_.dataHeld();
    if (!routed()) return false;
    return slaveSda_ == Drive::Low || (lines_.sdaHeld ? lines_.sdaHeld() : bus_->dataHeld());
}

void I2cMaster::drivePins() {
    const auto drive = [](const std::function<void(Drive)>& pin, Drive& now, Drive master, Drive slave) {
        const Drive wanted = master == Drive::Low || slave == Drive::Low ? Drive::Low : Drive::None;
        if (wanted == now || !pin) return;
        now = wanted;
        pin(wanted);
    };
    drive(lines_.scl, pinScl_, masterScl_, slaveScl_);
    drive(lines_.sda, pinSda_, masterSda_, slaveSda_);
}

void I2cMaster::clockReleased() {
    if (!stalled_ || sclHeldByOthers()) return;
    stalled_ = false;
    if (timeoutEvent_) clock_.cancel(std::exchange(timeoutEvent_, 0));
    // SCL's rise is the byte's first clock pulse: the byte goes on from here.
    scheduleStepEnd();
    if (drawsEdges()) waveform_.resume();
}

void I2cMaster::answersChanged() {
    // A target about to let go of the clock has a new answer: the waiting byte is drawn again with
    // it, while SCL is still low.
    if (!stalled_ || !drawsEdges()) return;
    drawStep();
    waveform_.hold();
}

void I2cMaster::configured() {
    if (loopback()) {
        // The internal bus carries no edges: the pins are let go, the slave holds only its clock.
        waveform_.release();
        slaveScl_ = slaveSda_ = Drive::None;
        drivePins();
        slave_.join(&loopBus_, {}, [this](bool hold) { loopScl_.set(loopHold_, hold ? Drive::Low : Drive::None); }, {});
    } else {
        slave_.join(
            bus_, routed_,
            [this](bool hold) {
                slaveScl_ = hold ? Drive::Low : Drive::None;
                drivePins();
            },
            [this](Drive d) {
                slaveSda_ = d;
                drivePins();
            });
    }
}

std::unique_ptr<Block> I2cMaster::build(const BlockSite& site) {
    return std::make_unique<I2cMaster>(site.clock, site.clocks);
}

void I2cMaster::addState(BlockState& state) const {
    RegisterBlock::addState(state);
    state.insert(state.end(), {{"mode", static_cast<std::uint64_t>(mode_)},
                               {"high speed", highSpeed_},
                               {"errors", errors_},
                               {"steps left", steps_.size()},
                               {"stalled", stalled_},
                               {"step event", stepEvent_ != 0},
                               {"time-out event", timeoutEvent_ != 0},
                               {"interrupt line", lineAsserted_}});
    slave_.addState(state);
}

void I2cMaster::writeState(json::Object& state) const {
    const std::uint32_t mcr = registers().value(I2CMCR);
    const Cycles tpr = registers().value(I2CMTPR) & I2CMTPR_TPR_MASK;
    const double periodClocks = 2.0 * (I2C_SCL_LP + I2C_SCL_HP) * static_cast<double>(1 + tpr);
    state.add("master", (mcr & I2CMCR_MFE) != 0)
        .add("slave", (mcr & I2CMCR_SFE) != 0)
        .add("loopback", loopback())
        .add("scl_hz", static_cast<double>(clocks_.system.hz()) / periodClocks)
        .add("busy", busy())
        .add("bus_busy", (status() & I2CMCS_BUSBSY) != 0)
        .add("own_address", std::uint64_t{registers().value(I2CSOAR) & I2CSOAR_MASK});
}

void I2cMaster::reset() {
    RegisterBlock::reset();
    cancelEvents();
    waveform_.release();
    slaveSda_ = Drive::None;
    drivePins();
    // Only a transfer of its own master ends: the slave may be in another master's.
    for (I2cBus* bus : {bus_, &loopBus_})
        if (bus && bus->inTransaction() && holdsBus()) bus->stop();
    steps_.clear();
    stalled_ = highSpeed_ = false;
    mode_ = Mode::Idle;
    errors_ = 0;
    slave_.reset();
    configured();
    setRaw(0, false);
}

void I2cMaster::cancelEvents() {
    if (stepEvent_) clock_.cancel(std::exchange(stepEvent_, 0));
    if (timeoutEvent_) clock_.cancel(std::exchange(timeoutEvent_, 0));
}

Cycles I2cMaster::phase(bool highSpeed, bool high) const {
    const Cycles tpr = registers().value(I2CMTPR) & I2CMTPR_TPR_MASK;
    const Cycles timerPeriods = highSpeed ? (high ? I2C_SCL_HP_HS : I2C_SCL_LP_HS) : (high ? I2C_SCL_HP : I2C_SCL_LP);
    return 2 * timerPeriods * (1 + tpr);
}

std::uint32_t I2cMaster::status() const {
    std::uint32_t s = errors_;
    if (busy()) s |= I2CMCS_BUSY;
    if (!busy() && mode_ == Mode::Idle) s |= I2CMCS_IDLE;
    if (holdsBus() || (routed() && bus()->clockHeld())) s |= I2CMCS_BUSBSY;
    return s;
}

std::uint32_t I2cMaster::busMonitor() const {
    // Unrouted, the master's line inputs see nothing pulling them low.
    if (!routed()) return I2CMBMON_SCL | I2CMBMON_SDA;
    return (bus()->clockHeld() ? 0 : I2CMBMON_SCL) | (bus()->dataHeld() ? 0 : I2CMBMON_SDA);
}

std::uint32_t I2cMaster::maskedInterrupts() const { return registers().value(I2CMRIS) & registers().value(I2CMIMR); }

void I2cMaster::setRaw(std::uint32_t bits, bool on) {
    std::uint32_t& ris = registers().value(I2CMRIS);
    ris = on ? ris | bits : ris & ~bits;
    updateLine();
}

void I2cMaster::updateLine() {
    const bool asserted = interruptAsserted();
    if (asserted == lineAsserted_) return;
    lineAsserted_ = asserted;
    interruptChanged.emit(asserted);
}

// I2CMCS commands by the master's state. From idle only a START does anything; while the master
// holds the bus RUN moves the next byte in the bus's direction and a START repeats it. STOP ends
// the transfer after the command's byte (or on its own, without RUN). ACK with STOP in a receive
// is illegal and, like every combination the datasheet does not list, does nothing.
void I2cMaster::command(std::uint32_t bits) {
    if (!(registers().value(I2CMCR) & I2CMCR_MFE) || busy()) return;
    const bool run = bits & I2CMCS_RUN, start = bits & I2CMCS_START, stop = bits & I2CMCS_STOP, ack = bits & I2CMCS_ACK;
    const std::uint32_t msa = registers().value(I2CMSA);
    const auto data = static_cast<std::uint8_t>(registers().value(I2CMDR));
    std::vector<Step> steps;
    if (run && start) {
        const bool read = msa & I2CMSA_RS;
        if (read && ack && stop) return;
        if (bits & I2CMCS_HS) steps.push_back({Step::Kind::MasterCode});
        steps.push_back({Step::Kind::Address, static_cast<std::uint8_t>(msa)});
        steps.push_back(read ? Step{Step::Kind::Read, 0, ack} : Step{Step::Kind::Write, data});
        mode_ = read ? Mode::Receive : Mode::Transmit;
        highSpeed_ = highSpeed_ || (bits & I2CMCS_HS);
    } else if (run && mode_ != Mode::Idle) {
        if (mode_ == Mode::Receive && ack && stop) return;
        steps.push_back(mode_ == Mode::Transmit ? Step{Step::Kind::Write, data} : Step{Step::Kind::Read, 0, ack});
    } else if (!run && !start && stop && mode_ != Mode::Idle) {
        // STOP alone: the STOP condition takes one SCL period.
    } else {
        return;
    }
    if (stop) steps.push_back({Step::Kind::Stop});
    errors_ = 0;
    steps_ = std::move(steps);
    beginStep();
}

void I2cMaster::beginStep() {
    const Step& step = steps_.front();
    if (step.kind != Step::Kind::Stop && sclHeldByOthers()) {
        // No clock edge can go out until SCL is released, or the clock low time-out ends the wait.
        // The master puts the first bit on SDA and lets SCL go, to rise when the other party does.
        stalled_ = true;
        const Cycles count = Cycles{registers().value(I2CMCLKOCNT) & I2CMCLKOCNT_CNTL_MASK} << I2CMCLKOCNT_CNTL_SHIFT;
        if (count) timeoutEvent_ = clock_.scheduleInCycles(count * sclPeriod(), [this] { clockTimedOut(); });
        drawStep();
        if (drawsEdges()) waveform_.hold();
        return;
    }
    scheduleStepEnd();
    drawStep();
}

void I2cMaster::scheduleStepEnd() {
    // The master code goes out at the standard or fast rate, the rest of a high-speed transfer faster.
    const Step& step = steps_.front();
    Cycles length = period(highSpeed_ && step.kind != Step::Kind::MasterCode);
    if (step.kind != Step::Kind::Stop) length *= I2C_BYTE_PERIODS;
    stepEvent_ = clock_.scheduleInCycles(length, [this] {
        stepEvent_ = 0;
        finishStep();
    });
}

void I2cMaster::drawStep() {
    if (!drawsEdges()) return;
    const Step& step = steps_.front();
    const bool hs = highSpeed_ && step.kind != Step::Kind::MasterCode;
    const Cycles low = phase(hs, false), high = phase(hs, true);
    if (step.kind == Step::Kind::Stop) return waveform_.stop(low, high);
    I2cAnswer answer;
    I2cWaveform::Byte b;
    switch (step.kind) {
    case Step::Kind::MasterCode:
        b.start = true;
        b.bits = kMasterCode;
        break;
    case Step::Kind::Address:
        if (routed()) answer = bus_->previewStart(step.byte >> I2CMSA_SA_SHIFT, step.byte & I2CMSA_RS);
        b.start = true;
        b.bits = step.byte;
        break;
    case Step::Kind::Write:
        if (routed()) answer = bus_->previewWrite(step.byte);
        b.bits = step.byte;
        break;
    case Step::Kind::Read:
        if (routed()) answer = bus_->previewRead();
        b.bits = answer.byte;
        b.masterSends = false;
        b.masterAcknowledges = true;
        break;
    case Step::Kind::Stop: break;
    }
    b.acknowledged = step.kind == Step::Kind::Read ? step.acknowledge : answer.acknowledged;
    b.senders = std::move(answer.senders);
    // A STOP that comes at once: the command's own, or one left after a byte nobody acknowledges.
    const auto stopLater = std::find_if(steps_.begin() + 1, steps_.end(),
                                        [](const Step& s) { return s.kind == Step::Kind::Stop; }) != steps_.end();
    const bool refused = step.kind != Step::Kind::Read && step.kind != Step::Kind::MasterCode && !b.acknowledged;
    b.stopAfter = (steps_.size() > 1 && steps_[1].kind == Step::Kind::Stop) || (refused && stopLater);
    waveform_.byte(b, low, high);
}

void I2cMaster::finishStep() {
    const Step step = steps_.front();
    steps_.erase(steps_.begin());
    if (drawsEdges()) waveform_.endStep();
    const auto dropBytes = [this] { std::erase_if(steps_, [](const Step& s) { return s.kind != Step::Kind::Stop; }); };
    switch (step.kind) {
    case Step::Kind::MasterCode: break;  // no target acknowledges a master code
    case Step::Kind::Address:
        if (sdaHeldByOthers()) {
            // Someone else holds SDA low: the master lost the arbitration and leaves the bus.
            waveform_.release();
            errors_ |= I2CMCS_ERROR | I2CMCS_ARBLST;
            steps_.clear();
            mode_ = Mode::Idle;
            highSpeed_ = false;
            break;
        }
        if (!(routed() && bus()->start(step.byte >> I2CMSA_SA_SHIFT, step.byte & I2CMSA_RS))) {
            errors_ |= I2CMCS_ERROR | I2CMCS_ADRACK;
            dropBytes();
        }
        break;
    case Step::Kind::Write:
        if (!(routed() && bus()->write(step.byte))) {
            errors_ |= I2CMCS_ERROR | I2CMCS_DATACK;
            dropBytes();
        }
        break;
    case Step::Kind::Read: registers().value(I2CMDR) = routed() ? bus()->read(step.acknowledge) : 0xFF; break;
    case Step::Kind::Stop:
        if (drawsEdges() && waveform_.holdsClock()) waveform_.stopNow();
        if (bus() && bus()->inTransaction()) bus()->stop();
        mode_ = Mode::Idle;
        highSpeed_ = false;
        break;
    }
    if (steps_.empty()) return endCommand();
    // A STOP right after a byte takes no time of its own.
    if (steps_.front().kind == Step::Kind::Stop && step.kind != Step::Kind::Stop) return finishStep();
    beginStep();
}

void I2cMaster::clockTimedOut() {
    timeoutEvent_ = 0;
    stalled_ = false;
    errors_ |= I2CMCS_ERROR | I2CMCS_CLKTO;
    steps_.clear();
    setRaw(I2CMINT_CLKIM, true);
    endCommand();
}

void I2cMaster::endCommand() {
    steps_.clear();
    setRaw(I2CMINT_IM, true);
}

}  // namespace sim
