/*
 * Plays the chip's side of the bus as a small state machine. addressed() picks the phase,
 * written() takes two address bytes and then collects data, and stopped() hands the collected
 * bytes to a timed cycle that finishWriteCycle() ends. Until then cells_ keeps the old values, and
 * a nonzero cycleEvent_ marks the chip as busy.
 */
#include "sim/devices/i2c_eeprom/i2c_eeprom.h"

#include "sim/input/lower_case.h"

namespace sim {

namespace {

constexpr std::uint16_t kAddressMask = I2cEeprom::kCapacity - 1;  // 15 address bits
constexpr std::uint16_t kPageMask = I2cEeprom::kPageSize - 1;
constexpr unsigned kByteBits = 8;

}  // namespace

I2cEeprom::I2cEeprom(std::string name, Clock& clock, I2cBus& bus, std::uint8_t address, const std::string& file,
                     Terminal* writeProtect, Terminal* data)
    : Device(std::move(name)), clock_(clock), bus_(bus), address_(address), writeProtect_(writeProtect), data_(data) {
    if (!file.empty()) {
        file_.emplace(file, "24LC256 EEPROM", kCapacity, kErased);
        cells_ = file_->initial();
    } else {
        cells_.assign(kCapacity, kErased);
    }
    bus_.attach(address_, *this);
}

I2cEeprom::~I2cEeprom() {
    bus_.detach(*this);
    // The scheduled callback holds this, so it must not outlive the device.
    if (cycleEvent_) clock_.cancel(cycleEvent_);
}

void I2cEeprom::writeState(json::Object& state) const {
    json::Object eeprom;
    eeprom.add("write_cycles", writeCycles_).add("writing", writing()).add("pointer", std::uint64_t{pointer_});
    state.raw(lowerCase(name()), eeprom.str());
}

bool I2cEeprom::addressed(bool read) {
    if (writing()) return false;  // busy with its write cycle: no acknowledge
    pending_.clear();             // a repeated START drops the bytes of an unfinished write
    phase_ = read ? Phase::Read : Phase::AddressHigh;
    return true;
}

bool I2cEeprom::wouldAcknowledge(std::uint8_t) const {
    return phase_ == Phase::AddressHigh || phase_ == Phase::AddressLow || phase_ == Phase::Data;
}

bool I2cEeprom::written(std::uint8_t byte) {
    switch (phase_) {
    case Phase::AddressHigh:
        addressHigh_ = byte;
        phase_ = Phase::AddressLow;
        return true;
    case Phase::AddressLow:
        // Bytes 0x81 and 0x05 give 0x8105, masked to 0x0105.
        pointer_ = static_cast<std::uint16_t>((addressHigh_ << kByteBits | byte) & kAddressMask);
        phase_ = Phase::Data;
        return true;
    case Phase::Data:
        pending_.emplace_back(pointer_, byte);
        // Only the low six bits advance: after 0x007F comes 0x0040, the start of the same page.
        pointer_ = static_cast<std::uint16_t>((pointer_ & ~kPageMask) | ((pointer_ + 1) & kPageMask));
        return true;
    case Phase::Idle:
    case Phase::Read: return false;
    }
    return false;
}

std::uint8_t I2cEeprom::read(bool) {
    const std::uint8_t byte = cells_[pointer_];
    pointer_ = static_cast<std::uint16_t>((pointer_ + 1) & kAddressMask);
    return byte;
}

void I2cEeprom::stopped() {
    phase_ = Phase::Idle;
    // A read, or a write of the address bytes alone, leaves nothing pending and so starts no
    // cycle.
    if (pending_.empty()) return;
    writingNow_ = std::move(pending_);
    pending_.clear();
    // The pin counts only at this moment; the pointer keeps its advance even when the bytes are
    // dropped.
    if (writeProtect_ && writeProtect_->high()) {
        writingNow_.clear();
        return;
    }
    cycleEvent_ = clock_.scheduleIn(kWriteCycle, [this] { finishWriteCycle(); });
}

void I2cEeprom::finishWriteCycle() {
    cycleEvent_ = 0;
    // Applied in order of arrival, so when more than a page was sent, the later byte for an
    // address wins.
    for (const auto& [address, value] : writingNow_) cells_[address] = value;
    writingNow_.clear();
    ++writeCycles_;
    if (file_) file_->save(cells_);
}

}  // namespace sim
