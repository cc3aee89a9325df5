#pragma once
// An I2C module's master (I2C3 on this board) with every register of the block. A command written
// to I2CMCS puts its bytes on the bus one after the other, each taking nine SCL periods (eight
// data bits and the acknowledge) at the period I2CMTPR gives; BUSY reads 1 until the last of them
// is done, and only then do the acknowledge results show in the status bits. Meanwhile the bytes
// go out on the master's pins edge by edge (i2c_waveform.h), the targets answering on the data
// line, and between bytes the master holds SCL low. The master reaches the bus only while its pins
// are routed to it; otherwise no one acknowledges. SCL held low by some other party stalls the
// master before its next byte (not within one), and SDA held low costs it the arbitration at a
// START. The master runs from the system clock: its periods are counted in processor cycles, so
// a change of the clock's rate in the middle of a byte moves the rest of it. The slave function
// is not modelled: its registers keep what is written and it never answers.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "board/regs/i2c.h"
#include "sim/events/signal.h"
#include "sim/peripherals/i2c/i2c_waveform.h"
#include "sim/peripherals/register_block.h"
#include "sim/time/clock.h"
#include "sim/wires/i2c_bus.h"

namespace sim {

class I2cMaster : public RegisterBlock {
public:
    explicit I2cMaster(Clock& clock);
    static std::unique_ptr<Block> build(const BlockSite& site);
    I2cMaster(const I2cMaster&) = delete;
    I2cMaster& operator=(const I2cMaster&) = delete;
    ~I2cMaster() override;

    // The bus behind the module's pins; `routed` tells whether both pins are set to reach it;
    // `lines` are the pins. Without a bus the master is never routed.
    void connect(I2cBus& bus, std::function<bool()> routed, I2cLines lines);

    void reset() override;
    std::vector<Signal<bool>*> interruptLines() override { return {&interruptChanged}; }
    void addState(BlockState& state) const override;

    // One SCL period in system clocks at the current I2CMTPR: 2 x (SCL_LP + SCL_HP) x (1 + TPR),
    // with the high-speed phases while a high-speed transfer runs.
    Cycles sclPeriod() const { return period(highSpeed_); }
    bool busy() const { return !steps_.empty(); }
    // The master reaches its bus: it has one, and its pins are set to carry it.
    bool routed() const { return bus_ && routed_ && routed_(); }
    bool holdsBus() const { return mode_ != Mode::Idle; }

    // The interrupt line: high while I2CMMIS is not 0. Emitted on every change of level.
    bool interruptAsserted() const { return maskedInterrupts() != 0; }
    Signal<bool> interruptChanged;

private:
    enum class Mode { Idle, Transmit, Receive };  // Transmit and Receive: the master holds the bus
    struct Step {
        enum class Kind { MasterCode, Address, Write, Read, Stop } kind;
        std::uint8_t byte = 0;     // Address: I2CMSA; Write: I2CMDR, as the command found them
        bool acknowledge = false;  // Read: acknowledge the byte
    };

    Cycles period(bool highSpeed) const { return phase(highSpeed, false) + phase(highSpeed, true); }
    // SCL's low or high phase.
    Cycles phase(bool highSpeed, bool high) const;
    // The edges of the current step, with what the targets would answer it.
    void drawStep();
    bool sclHeldByOthers() const { return routed() && lines_.sclHeld && lines_.sclHeld(); }
    bool sdaHeldByOthers() const { return routed() && lines_.sdaHeld && lines_.sdaHeld(); }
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
    void cancelEvents();

    Clock& clock_;
    I2cBus* bus_ = nullptr;
    std::function<bool()> routed_;
    I2cLines lines_;
    I2cWaveform waveform_{clock_, lines_};
    Subscription clockWatch_;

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
