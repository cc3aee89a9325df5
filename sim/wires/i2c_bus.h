#pragma once
// An I2C bus of the board at transaction level: the two lines SCL and SDA as nets, the targets on
// them by 7-bit address, and the events a master puts on the bus. A target sees what it would
// see on the lines: a START (or repeated START) with its address, each byte written or read with
// its acknowledge, and the end of its transaction. The master side knows nothing of what a target
// is. A write to address 0 is the general call: every target that takes general calls joins in.
// While a byte goes out on the lines the master asks what the targets would answer (preview*),
// so that the answering targets drive the data line with it bit by bit; the answer itself is
// taken at the byte's end (start, write, read), as the master's status gives it.
#include <cstdint>
#include <vector>

#include "sim/events/signal.h"
#include "sim/wires/net.h"

namespace sim {

class I2cTarget {
public:
    virtual ~I2cTarget() = default;

    // A START or repeated START with this target's address; `read`: the master reads from it.
    // True to acknowledge the address.
    virtual bool addressed(bool read) = 0;
    // A general call (address 0, write). True to acknowledge it and take the bytes that follow.
    virtual bool generalCall() { return false; }
    // A byte the master wrote. True to acknowledge it.
    virtual bool written(std::uint8_t byte) = 0;
    // The next byte the master reads; `acknowledged`: the master acknowledges it, so it will
    // read another.
    virtual std::uint8_t read(bool acknowledged) = 0;
    // The transaction with this target ended: a STOP, or a repeated START to another address.
    virtual void stopped() = 0;

    // What the calls above would answer now, with no effect on the target.
    virtual bool wouldAcknowledgeAddress(bool read) const = 0;
    virtual bool wouldTakeGeneralCall() const { return false; }
    virtual bool wouldAcknowledge(std::uint8_t byte) const = 0;
    virtual std::uint8_t nextByte() const = 0;
    // The target's own drive of the data line: Drive::Low for a 0 or an acknowledge, Drive::None to
    // let it go.
    virtual void driveData(Drive drive) = 0;
};

// How the targets would answer the byte a master now puts on the bus.
struct I2cAnswer {
    bool acknowledged = false;
    std::uint8_t byte = 0xFF;         // a read: the byte sent (the idle line's with no sender)
    std::vector<I2cTarget*> senders;  // those that drive the data line for it
};

// A target whose addresses change as it runs, such as an I2C module's own slave, which answers
// the addresses its registers hold while it is enabled: asked at each START whether it answers,
// after the targets at fixed addresses.
class I2cResponder : public I2cTarget {
public:
    virtual bool answers(std::uint8_t address) const = 0;
    // A START with one of its addresses; true to acknowledge it.
    virtual bool addressedAt(std::uint8_t address, bool read) = 0;
    virtual bool wouldAcknowledgeAddressAt(std::uint8_t address, bool read) const = 0;
    // The bus always names the address.
    bool addressed(bool) final { return false; }
    bool wouldAcknowledgeAddress(bool) const final { return false; }
};

class I2cBus {
public:
    I2cBus() = default;
    I2cBus(const I2cBus&) = delete;
    I2cBus& operator=(const I2cBus&) = delete;

    // The nets of the two lines; until then both read high.
    void connect(Net& scl, Net& sda);
    bool on(const Net& scl, const Net& sda) const { return scl_ == &scl && sda_ == &sda; }

    // One target per address; a second one at a taken address throws std::logic_error. A target
    // must be detached before it is destroyed.
    void attach(std::uint8_t address, I2cTarget& target);
    void attach(I2cResponder& responder);
    void detach(I2cTarget& target);

    // --- The master side. Each byte call returns whether the byte was acknowledged.
    // START, or a repeated START while a transaction is open, and the address byte.
    bool start(std::uint8_t address, bool read);
    bool write(std::uint8_t byte);
    // A byte from the addressed target; with nobody sending, the data line's level in every bit.
    std::uint8_t read(bool acknowledge);
    void stop();
    bool inTransaction() const { return open_; }
    // The answers start(), write() and read() would give now, and who would give them.
    I2cAnswer previewStart(std::uint8_t address, bool read) const;
    I2cAnswer previewWrite(std::uint8_t byte) const;
    I2cAnswer previewRead() const;

    // A line reads low, whoever holds it (the master between bytes, a target stretching the
    // clock, a pin driven low through a link).
    bool clockHeld() const { return scl_ && !scl_->high(); }
    bool dataHeld() const { return sda_ && !sda_->high(); }
    // After every change of the clock line's level.
    Signal<> clockChanged;
    // A target that held the clock has its answer ready and is about to let go (a slave given its
    // byte by its firmware): a master waiting for the clock asks the previews again, so that the
    // answer is on the data line before SCL rises.
    Signal<> answersChanged;

private:
    struct Entry {
        std::uint8_t address;
        I2cTarget* target;
    };
    I2cTarget* at(std::uint8_t address) const;
    I2cResponder* responderAt(std::uint8_t address) const;
    void endExcept(const std::vector<I2cTarget*>& keep);

    Net* scl_ = nullptr;
    Net* sda_ = nullptr;
    Subscription sclWatch_;
    std::vector<Entry> targets_;
    std::vector<I2cResponder*> responders_;
    std::vector<I2cTarget*> active_;  // the targets in the open transaction
    bool open_ = false;
};

}  // namespace sim
