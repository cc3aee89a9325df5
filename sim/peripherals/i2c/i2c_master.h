#pragma once
// An I2C module (I2C0-I2C3, one model for all) with every register of the block: its master, and
// its slave function (i2c_slave.h). A command written to I2CMCS puts its bytes on the bus one
// after the other, each taking nine SCL periods (eight data bits and the acknowledge) at the
// period I2CMTPR gives in system clocks; BUSY reads 1 until the last of them is done, and only
// then do the acknowledge results show in the status bits. Meanwhile the bytes go out on the
// module's pins edge by edge (i2c_waveform.h), the targets answering on the data line, and
// between bytes the master holds SCL low. The module reaches the bus only while its pins are
// routed to it; otherwise no one acknowledges. SCL held low by any party but the master itself
// (another device, another module's slave, or this module's own) stalls the master before its
// next byte (not within one), and SDA held low costs it the arbitration at a START. The master
// and the slave drive the same two pins, open drain: a pin is low while either holds it low. The
// module runs from the system clock: its periods are counted in processor cycles, so a change of
// the clock's rate in the middle of a byte moves the rest of it.
// With I2CMCR.LPBK the master and the slave talk on an internal bus of their own instead of the
// pins, and nothing shows on the pins. The master and the slave share the module's interrupt line.
//
// Left out: several masters contending for one bus at once (only a line held low by another
// party loses the arbitration), the glitch filter and the high-speed mode's electrical side.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "board/regs/i2c.h"
#include "sim/events/signal.h"
#include "sim/peripherals/i2c/i2c_slave.h"
#include "sim/peripherals/i2c/i2c_waveform.h"
#include "sim/peripherals/register_block.h"
#include "sim/time/clock.h"
#include "sim/wires/i2c_bus.h"
#include "sim/wires/net.h"

namespace sim {

// The module's two pins.
struct I2cLines {
    std::function<void(Drive)> scl, sda;     // the module's drive: Drive::Low, or Drive::None to let go
    std::function<bool()> sclHeld, sdaHeld;  // a party other than the module holds the line low
};

class I2cMaster : public RegisterBlock {
public:
    I2cMaster(Clock& clock, const ChipClocks& clocks);
    static std::unique_ptr<Block> build(const BlockSite& site);
    I2cMaster(const I2cMaster&) = delete;
    I2cMaster& operator=(const I2cMaster&) = delete;
    ~I2cMaster() override;

    // The bus behind the module's pins; `routed` tells whether both pins are set to reach it;
    // `lines` are the pins. Without a bus the module is never routed; without lines nothing
    // shows on the pins, and whatever holds the bus's lines low is some other party.
    void connect(I2cBus& bus, std::function<bool()> routed, I2cLines lines = {});

    void reset() override;
    std::vector<Signal<bool>*> interruptLines() override { return {&interruptChanged}; }
    void addState(BlockState& state) const override;
    // Whether its master and slave are enabled, loopback, the SCL rate I2CMTPR gives, whether the
    // master is busy and the bus busy, the slave's own address.
    void writeState(json::Object& state) const override;

    // One SCL period in simulated time at the current I2CMTPR: 2 x (SCL_LP + SCL_HP) x (1 + TPR)
    // system clocks, with the high-speed phases while a high-speed transfer runs.
    Cycles sclPeriod() const { return period(highSpeed_); }
    bool busy() const { return !steps_.empty(); }
    // The master reaches its bus: in loopback always, else it has one and its pins are set to
    // carry it.
    bool routed() const;
    bool loopback() const { return registers().value(I2CMCR) & I2CMCR_LPBK; }
    const I2cSlave& slave() const { return slave_; }
    bool holdsBus() const { return mode_ != Mode::Idle; }

    // The interrupt line: high while I2CMMIS or I2CSMIS is not 0. Emitted on every change of level.
    bool interruptAsserted() const { return maskedInterrupts() != 0 || slave_.maskedInterrupts() != 0; }
    Signal<bool> interruptChanged;

private:
    enum class Mode { Idle, Transmit, Receive };  // Transmit and Receive: the master holds the bus
    struct Step {
        enum class Kind { MasterCode, Address, Write, Read, Stop } kind;
        std::uint8_t byte = 0;     // Address: I2CMSA; Write: I2CMDR, as the command found them
        bool acknowledge = false;  // Read: acknowledge the byte
    };

    Cycles period(bool highSpeed) const { return phase(highSpeed, false) + phase(highSpeed, true); }
    // SCL's low or high phase, in system clocks.
    Cycles phase(bool highSpeed, bool high) const;
    // The edges of the current step, with what the targets would answer it.
    void drawStep();
    // The module's pins show the master's edges: it has them, and is not in loopback.
    bool drawsEdges() const { return lines_.scl && !loopback(); }
    // A line held low by anyone but the master itself: on the pins, this module's slave counts
    // as much as any other party, since the master sees only the line.
    bool sclHeldByOthers() const;
    bool sdaHeldByOthers() const;
    // The pins driven with what the master and the slave put on them.
    void drivePins();
    std::uint32_t status() const;
    std::uint32_t busMonitor() const;
    std::uint32_t maskedInterrupts() const;
    void command(std::uint32_t bits);
    void beginStep();
    void scheduleStepEnd();
    void finishStep();
    void clockTimedOut();
    void endCommand();
    void setRaw(std::uint32_t bits, bool on);
    void updateLine();
    void cancelEvents();
    // The bus the module is on now: the internal one in loopback, else its pins'.
    I2cBus* bus() const { return loopback() ? &loopBus_ : bus_; }
    void clockReleased();
    void answersChanged();
    void configured();  // I2CMCR written: the slave follows the module to its bus

    Clock& clock_;
    const ChipClocks& clocks_;
    I2cBus* bus_ = nullptr;
    std::function<bool()> routed_;
    I2cLines lines_;
    // What the master and the slave each put on the pins, and the pins as driven now.
    Drive masterScl_ = Drive::None, masterSda_ = Drive::None;
    Drive slaveScl_ = Drive::None, slaveSda_ = Drive::None;
    Drive pinScl_ = Drive::None, pinSda_ = Drive::None;
    I2cWaveform waveform_{clock_,
                          [this](Drive d) {
                              masterScl_ = d;
                              drivePins();
                          },
                          [this](Drive d) {
                              masterSda_ = d;
                              drivePins();
                          }};
    Subscription clockWatch_;
    Subscription answersWatch_;
    // The internal bus of loopback, with the slave's own hold on its clock line.
    Net loopScl_;
    Net loopSda_;
    mutable I2cBus loopBus_;
    Net::Party loopHold_;
    Subscription loopClockWatch_;
    I2cSlave slave_;

    Mode mode_ = Mode::Idle;
    bool highSpeed_ = false;           // a high-speed transfer runs until its STOP
    std::uint32_t errors_ = 0;         // ERROR, ADRACK, DATACK, ARBLST, CLKTO of the last command
    std::vector<Step> steps_;          // what is left of the command on the wire, the current step first
    bool stalled_ = false;             // waiting for SCL to be released before the current step
    Clock::EventId stepEvent_ = 0;     // the end of the current step
    Clock::EventId timeoutEvent_ = 0;  // the clock low time-out while stalled
    bool lineAsserted_ = false;
};

}  // namespace sim
