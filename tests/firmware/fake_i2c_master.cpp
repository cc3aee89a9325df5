#include "tests/firmware/fake_i2c_master.h"

#include "board/regs/i2c.h"

namespace test {

namespace {

constexpr std::uint32_t kI2c3 = 3;
constexpr std::uint32_t kBlockSize = 0x1000;

}  // namespace

FakeI2cMaster::FakeI2cMaster(sim::HostBoard& host) {
    host.board.bus.mapInFront(I2C3_BASE, kBlockSize, *this, "fake I2C3",
                              [&host] { return host.board.sysctl.i2cClocked(kI2c3); });
}

std::vector<std::uint32_t> FakeI2cMaster::mcsValues() const {
    std::vector<std::uint32_t> values;
    for (const Command& c : commands_) values.push_back(c.mcs);
    return values;
}

std::uint32_t FakeI2cMaster::read(std::uint32_t offset) {
    switch (offset) {
    case I2CMSA: return msa_;
    case I2CMDR: return mdr_;
    case I2CMCS: {
        if (hung_) return I2CMCS_BUSY | I2CMCS_BUSBSY;
        std::uint32_t status = 0;
        if (busyLeft_ > 0) {
            --busyLeft_;
            status = I2CMCS_BUSY;
        } else {
            status = errors_;
            if (stopReadsLeft_ > 0 && --stopReadsLeft_ == 0) busBusy_ = false;
        }
        return status | (busBusy_ ? I2CMCS_BUSBSY : I2CMCS_IDLE);
    }
    default: return 0;
    }
}

void FakeI2cMaster::write(std::uint32_t offset, std::uint32_t value) {
    switch (offset) {
    case I2CMSA: msa_ = value & 0xFF; break;
    case I2CMDR: mdr_ = value & 0xFF; break;
    case I2CMCS:
        commands_.push_back({value, msa_, mdr_});
        run(value);
        break;
    default: break;
    }
}

// One command: START and the address byte if asked, then one byte each way, then STOP if asked.
// A byte nobody acknowledges sets ERROR with ADRACK or DATACK, and the master then holds the bus
// unless the command said STOP.
void FakeI2cMaster::run(std::uint32_t mcs) {
    if ((mcs & I2CMCS_RUN) == 0) {
        if (mcs & I2CMCS_STOP) stopBus();
        return;
    }
    busyLeft_ = busyReads_;
    errors_ = 0;
    const bool receive = (msa_ & I2CMSA_RS) != 0;
    if (mcs & I2CMCS_START) {
        busBusy_ = true;
        stopReadsLeft_ = 0;
        addressed_ = nullptr;
        const auto address = static_cast<std::uint8_t>(msa_ >> I2CMSA_SA_SHIFT);
        for (I2cTarget* target : targets_)
            if (target->start(address, receive)) {
                addressed_ = target;
                break;
            }
        if (!addressed_) errors_ = I2CMCS_ERROR | I2CMCS_ADRACK;
    }
    if (errors_ == 0 && addressed_) {
        if (receive)
            mdr_ = addressed_->read();
        else if (!addressed_->write(static_cast<std::uint8_t>(mdr_)))
            errors_ = I2CMCS_ERROR | I2CMCS_DATACK;
    }
    if (mcs & I2CMCS_STOP) stopBus();
}

// The bus stays busy for as many reads after the command as BUSY did.
void FakeI2cMaster::stopBus() {
    if (addressed_) addressed_->stop();
    addressed_ = nullptr;
    stopReadsLeft_ = busyReads_ + 1;
}

}  // namespace test
