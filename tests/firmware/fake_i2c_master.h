#pragma once
// A scripted stand-in for the I2C3 master on the host board: it answers I2CMCS as the chip does
// (BUSY for a few reads after each command, then the error bits; BUSBSY from START to STOP) and
// carries each byte to the target at the address sent, if one answers there.
#include <cstdint>
#include <vector>

#include "sim/bus/peripheral.h"
#include "sim/host/host_board.h"

namespace test {

// A device on the fake bus. Returning false from start or write does not acknowledge.
class I2cTarget {
public:
    virtual ~I2cTarget() = default;
    virtual bool start(std::uint8_t address, bool read) = 0;  // the address byte after a (repeated) START
    virtual bool write(std::uint8_t byte) = 0;
    virtual std::uint8_t read() = 0;
    virtual void stop() = 0;
};

class FakeI2cMaster : public sim::Peripheral {
public:
    // One command written to I2CMCS, with I2CMSA and I2CMDR as they were then.
    struct Command {
        std::uint32_t mcs;
        std::uint32_t msa;
        std::uint32_t mdr;
        bool operator==(const Command&) const = default;
    };

    // Maps itself over I2C3 on the host board, behind I2C3's clock gate.
    explicit FakeI2cMaster(sim::HostBoard& host);

    void attach(I2cTarget& target) { targets_.push_back(&target); }
    // Reads of I2CMCS that still show BUSY after each command.
    void setBusyReads(unsigned reads) { busyReads_ = reads; }
    // Never clears BUSY again: a bus that hangs.
    void hang() { hung_ = true; }

    const std::vector<Command>& commands() const { return commands_; }
    std::vector<std::uint32_t> mcsValues() const;
    bool busBusy() const { return busBusy_; }

    std::uint32_t read(std::uint32_t offset) override;
    void write(std::uint32_t offset, std::uint32_t value) override;

private:
    void run(std::uint32_t mcs);
    void stopBus();

    std::vector<I2cTarget*> targets_;
    I2cTarget* addressed_ = nullptr;
    std::vector<Command> commands_;
    std::uint32_t msa_ = 0;
    std::uint32_t mdr_ = 0;
    std::uint32_t errors_ = 0;
    unsigned busyReads_ = 1;
    unsigned busyLeft_ = 0;
    unsigned stopReadsLeft_ = 0;
    bool busBusy_ = false;
    bool hung_ = false;
};

}  // namespace test
