/*
 * Answers a master as the target of its transfers and keeps in flags what I2CSCSR shows the
 * firmware. The bus calls addressedAt, then written or read for the bytes, then stopped. An
 * accepted byte sets RREQ and a wanted one TREQ; either raises DATA and holds SCL low. The
 * firmware's accesses come in through takeData and dataWritten, which drop the flag and let SCL
 * go. The hold changes in hold() alone, while I2CSDR and I2CSRIS live in the module's register
 * table.
 */
#include "sim/peripherals/i2c/i2c_slave.h"

#include <utility>

namespace sim {

I2cSlave::I2cSlave(RegisterTable& registers, std::function<void()> interruptChanged)
    : registers_(registers), interruptChanged_(std::move(interruptChanged)) {}

I2cSlave::~I2cSlave() {
    if (bus_) bus_->detach(*this);
}

void I2cSlave::join(I2cBus* bus, std::function<bool()> reachable, HoldClock hold, DriveData data) {
    if (bus == bus_) return;
    // Lets go through the old holdClock_ and the old bus while they are still set; after the swap
    // the release would reach the new line and leave the old one held.
    this->hold(false);
    if (bus_) bus_->detach(*this);
    inTransfer_ = false;
    bus_ = bus;
    reachable_ = std::move(reachable);
    holdClock_ = std::move(hold);
    driveData_ = std::move(data);
    if (bus_) bus_->attach(*this);
}

void I2cSlave::reset() {
    hold(false);
    inTransfer_ = firstByte_ = anyByte_ = readTransfer_ = false;
    rreq_ = treq_ = fbr_ = oar2sel_ = quickCommand_ = quickRead_ = false;
}

void I2cSlave::addState(BlockState& state) const {
    state.insert(state.end(), {{"slave in transfer", inTransfer_},
                               {"slave RREQ", rreq_},
                               {"slave TREQ", treq_},
                               {"slave FBR", fbr_},
                               {"slave OAR2SEL", oar2sel_},
                               {"slave quick command", quickCommand_},
                               {"slave holds SCL", holding_}});
}

bool I2cSlave::enabled() const {
    return (registers_.value(I2CMCR) & I2CMCR_SFE) && (registers_.value(I2CSCSR) & I2CSCSR_DA) &&
           (!reachable_ || reachable_());
}

bool I2cSlave::answers(std::uint8_t address) const {
    if (!enabled()) return false;
    const std::uint32_t oar2 = registers_.value(I2CSOAR2);
    return address == (registers_.value(I2CSOAR) & I2CSOAR_MASK) ||
           ((oar2 & I2CSOAR2_OAR2EN) && address == (oar2 & I2CSOAR2_OAR2_MASK));
}

std::uint32_t I2cSlave::status() const {
    std::uint32_t s = 0;
    if (rreq_) s |= I2CSCSR_RREQ;
    if (treq_) s |= I2CSCSR_TREQ;
    if (fbr_) s |= I2CSCSR_FBR;
    if (oar2sel_) s |= I2CSCSR_OAR2SEL;
    if (quickCommand_) s |= I2CSCSR_QCMDST;
    if (quickCommand_ && quickRead_) s |= I2CSCSR_QCMDRW;
    return s;
}

std::uint32_t I2cSlave::maskedInterrupts() const { return registers_.value(I2CSRIS) & registers_.value(I2CSIMR); }

void I2cSlave::raise(std::uint32_t bits) {
    registers_.value(I2CSRIS) |= bits;
    interruptChanged_();
}

void I2cSlave::hold(bool on) {
    if (on == holding_) return;
    holding_ = on;
    // The slave's answer goes on the data line while SCL is still low.
    if (!on && bus_) bus_->answersChanged.emit();
    if (holdClock_) holdClock_(on);
}

bool I2cSlave::addressedAt(std::uint8_t address, bool read) {
    inTransfer_ = true;
    readTransfer_ = read;
    firstByte_ = !read;
    anyByte_ = false;
    quickCommand_ = false;
    // Compared with I2CSOAR alone, so when both registers hold the same address OAR2SEL stays 0.
    oar2sel_ = address != (registers_.value(I2CSOAR) & I2CSOAR_MASK);
    raise(I2CSINT_START);
    if (read) waitForData();
    return true;
}

void I2cSlave::waitForData() {
    treq_ = true;
    raise(I2CSINT_DATA);
    hold(true);
}

bool I2cSlave::refusesData() const {
    const std::uint32_t ackctl = registers_.value(I2CSACKCTL);
    return (ackctl & I2CSACKCTL_ACKOEN) && (ackctl & I2CSACKCTL_ACKOVAL);
}

bool I2cSlave::written(std::uint8_t byte) {
    anyByte_ = true;
    // A refused byte leaves I2CSDR, RREQ and the clock alone and raises no DATA, yet anyByte_ is
    // already set, so the STOP does not count as a quick command.
    if (refusesData()) return false;
    // A byte the firmware has not taken is overwritten: only a master that ignores the
    // stretched clock gets this far.
    registers_.value(I2CSDR) = byte;
    rreq_ = true;
    fbr_ = std::exchange(firstByte_, false);
    raise(I2CSINT_DATA);
    hold(true);
    return true;
}

std::uint8_t I2cSlave::read(bool acknowledged) {
    anyByte_ = true;
    treq_ = false;
    // SCL is let go here and held anew by waitForData when the master wants more. The byte is
    // copied before that, since a write to I2CSDR in answer to the new DATA belongs to the next
    // read.
    hold(false);
    const auto byte = static_cast<std::uint8_t>(registers_.value(I2CSDR));
    if (acknowledged) waitForData();
    return byte;
}

void I2cSlave::stopped() {
    if (!inTransfer_) return;
    inTransfer_ = false;
    treq_ = false;
    quickCommand_ = !anyByte_;
    quickRead_ = readTransfer_;
    hold(false);
    raise(I2CSINT_STOP);
}

std::uint32_t I2cSlave::takeData() {
    const std::uint32_t byte = registers_.value(I2CSDR);
    if (rreq_) {
        rreq_ = fbr_ = false;
        // One hold serves both flags, so SCL goes free only when the other is not waiting either.
        if (!treq_) hold(false);
    }
    return byte;
}

void I2cSlave::dataWritten() {
    if (!treq_) return;
    treq_ = false;
    if (!rreq_) hold(false);
}

}  // namespace sim
