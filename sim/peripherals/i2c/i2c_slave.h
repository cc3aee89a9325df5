#pragma once
// The slave function of an I2C module, on the bus its pins reach (or, in loopback, on the module's
// own internal bus). While I2CMCR.SFE and I2CSCSR.DA are set it answers its own address I2CSOAR,
// and I2CSOAR2 when OAR2EN is set. A START addressed to it raises the START interrupt; each byte
// received waits in I2CSDR with RREQ (FBR for the first after the address) and raises DATA; when
// the master reads, TREQ asks for the next byte. While RREQ or TREQ waits the slave holds SCL low,
// stretching the clock, so the master stalls until the firmware reads or writes I2CSDR. A STOP
// ending its transfer raises STOP; one right after the address is a quick command (QCMDST,
// QCMDRW). Data bytes are acknowledged unless I2CSACKCTL.ACKOEN with ACKOVAL says NACK at the
// moment the byte arrives.
//
// Left out: the general call (the slave never answers address 0) and the slave's µDMA requests.
// A STOP is not held back by a stretched clock: it ends the transfer and lets go of SCL, the byte
// that waits staying in I2CSDR.
#include <cstdint>
#include <functional>

#include "board/regs/i2c.h"
#include "sim/peripherals/block.h"
#include "sim/peripherals/register_table.h"
#include "sim/wires/i2c_bus.h"

namespace sim {

class I2cSlave final : public I2cResponder {
public:
    // Holds the module's SCL line low (true) or lets go of it.
    using HoldClock = std::function<void(bool)>;
    // Drives the module's SDA line (Drive::Low, or Drive::None to let go) for the bits and the
    // acknowledges a master drawing its bytes on the lines has the slave answer.
    using DriveData = std::function<void(Drive)>;

    // `registers`: the module's table, whose slave rows this serves; `interruptChanged`: called
    // after every change of the slave's raw interrupts.
    I2cSlave(RegisterTable& registers, std::function<void()> interruptChanged);
    ~I2cSlave() override;
    I2cSlave(const I2cSlave&) = delete;
    I2cSlave& operator=(const I2cSlave&) = delete;

    // The bus the slave is on from now on (none: nowhere), whether its pins reach it and how it
    // holds the clock and drives the data line there.
    void join(I2cBus* bus, std::function<bool()> reachable, HoldClock hold, DriveData data);
    void reset();

    std::uint32_t status() const;  // I2CSCSR as read
    std::uint32_t takeData();      // I2CSDR read: takes the received byte, lets go of SCL
    void dataWritten();            // I2CSDR written: the byte the master reads next, lets go of SCL
    std::uint32_t maskedInterrupts() const;
    void interruptsCleared() { interruptChanged_(); }
    bool holdingClock() const { return holding_; }
    void addState(BlockState& state) const;

    // The bus's side.
    bool answers(std::uint8_t address) const override;
    bool addressedAt(std::uint8_t address, bool read) override;
    bool written(std::uint8_t byte) override;
    std::uint8_t read(bool acknowledged) override;
    void stopped() override;
    bool wouldAcknowledgeAddressAt(std::uint8_t, bool) const override { return true; }  // at an address it answers
    bool wouldAcknowledge(std::uint8_t) const override { return !refusesData(); }
    std::uint8_t nextByte() const override { return static_cast<std::uint8_t>(registers_.value(I2CSDR)); }
    void driveData(Drive drive) override {
        if (driveData_) driveData_(drive);
    }

private:
    bool enabled() const;
    bool refusesData() const;  // I2CSACKCTL overrides the acknowledge with a NACK
    void raise(std::uint32_t bits);
    void hold(bool on);
    void waitForData();  // TREQ: the master reads, the firmware owes the byte

    RegisterTable& registers_;
    std::function<void()> interruptChanged_;
    I2cBus* bus_ = nullptr;
    std::function<bool()> reachable_;
    HoldClock holdClock_;
    DriveData driveData_;

    bool inTransfer_ = false;
    bool firstByte_ = false;  // the next byte received is the first after the address
    bool anyByte_ = false;    // a byte moved since the address
    bool readTransfer_ = false;
    bool rreq_ = false, treq_ = false, fbr_ = false;
    bool oar2sel_ = false, quickCommand_ = false, quickRead_ = false;
    bool holding_ = false;
};

}  // namespace sim
