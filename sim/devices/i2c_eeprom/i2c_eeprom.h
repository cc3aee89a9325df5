#pragma once
// A 24-series serial EEPROM (a 24LC256: 32 KB in 64-byte pages) as an I2C target at 0x50 plus its
// A2-A0 pins. A write is the two address bytes (the top bit of the first is not used) and up to a
// page of data, the address wrapping within the page; the STOP starts the write cycle, which
// takes kWriteCycle, during which the chip acknowledges nothing (acknowledge polling). The
// address bytes alone set the address pointer; a read goes on from the pointer, wrapping at the
// end of the memory. While its WP pin (the "wp" wire, when the part has one) is high, writes are
// acknowledged and dropped. Its contents can be kept in a file (ContentsFile), written after each
// completed write cycle. Its name, lower-cased, in the state ("24lc256"): its write cycles,
// whether one runs, the pointer.
//
// A repeated START to the chip again drops the unfinished write's bytes; one to another target
// ends the write as a STOP would (the bus tells the two apart only so far). Left out: the A2-A0
// pins as wires (the part's address setting says where it answers).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/devices/device.h"
#include "sim/devices/i2c_eeprom/contents_file.h"
#include "sim/time/clock.h"
#include "sim/wires/i2c_bus.h"

namespace sim {

class I2cEeprom : public Device, private I2cTarget {
public:
    static constexpr std::size_t kCapacity = 32 * 1024;
    static constexpr std::size_t kPageSize = 64;
    static constexpr Time kWriteCycle = milliseconds(5);
    static constexpr std::uint8_t kBaseAddress = 0x50;  // with A2-A0 tied low
    static constexpr std::uint8_t kErased = 0xFF;

    // `file`: where the contents are kept ("": nowhere); `writeProtect`: its WP pin, if wired;
    // `data`: its SDA pin, on which it answers a master that draws its bytes on the lines.
    I2cEeprom(std::string name, Clock& clock, I2cBus& bus, std::uint8_t address, const std::string& file = {},
              Terminal* writeProtect = nullptr, Terminal* data = nullptr);
    // The device of its part on the board, built from the part's line of the wiring table.
    static std::unique_ptr<Device> build(const PartSite& site);
    ~I2cEeprom() override;
    I2cEeprom(const I2cEeprom&) = delete;
    I2cEeprom& operator=(const I2cEeprom&) = delete;

    std::uint8_t byte(std::size_t address) const { return cells_.at(address); }
    const std::vector<std::uint8_t>& contents() const { return cells_; }
    std::uint16_t pointer() const { return pointer_; }
    bool writing() const { return cycleEvent_ != 0; }
    std::uint64_t writeCycles() const { return writeCycles_; }

    void writeState(json::Object& state) const override;

private:
    enum class Phase { Idle, AddressHigh, AddressLow, Data, Read };

    // I2cTarget
    bool addressed(bool read) override;
    bool written(std::uint8_t byte) override;
    std::uint8_t read(bool acknowledged) override;
    void stopped() override;
    bool wouldAcknowledgeAddress(bool) const override { return !writing(); }
    bool wouldAcknowledge(std::uint8_t byte) const override;
    std::uint8_t nextByte() const override { return cells_[pointer_]; }
    void driveData(Drive drive) override {
        if (data_) data_->drive(drive);
    }

    void finishWriteCycle();

    Clock& clock_;
    I2cBus& bus_;
    const std::uint8_t address_;
    Terminal* writeProtect_;
    Terminal* data_;
    std::optional<ContentsFile> file_;
    std::vector<std::uint8_t> cells_;

    Phase phase_ = Phase::Idle;
    std::uint16_t pointer_ = 0;  // the address the next byte read or written goes to
    std::uint8_t addressHigh_ = 0;
    // The page being written: its bytes as they arrived (address, value), written at the STOP.
    std::vector<std::pair<std::uint16_t, std::uint8_t>> pending_;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> writingNow_;  // in the running write cycle
    Clock::EventId cycleEvent_ = 0;
    std::uint64_t writeCycles_ = 0;
};

}  // namespace sim
