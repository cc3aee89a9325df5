/*
 * Plays the sensor's side of a bus conversation: start() decides whether the address is answered,
 * write() assembles a word address and then data words, and read() hands memory out a byte at a
 * time, high byte first. The word pointer carries over from the written address to the read that
 * follows a repeated START, and moves on after each whole word. Status reads stand in for time:
 * they count down to the next measurement once the new-data flag has been cleared.
 */
#include "tests/firmware/fake_mlx90640.h"

namespace test {

namespace {

constexpr std::uint8_t kGeneralCall = 0x00;
constexpr std::uint8_t kGeneralCallReset = 0x06;
constexpr std::uint16_t kControl1PowerOn = 0x1901;
constexpr std::uint16_t kSubpageMask = 0x0007;
constexpr std::uint16_t kStatusWritable = 0x0030;  // overwrite enable, start of measurement

}  // namespace

FakeMlx90640::FakeMlx90640() { memory_[kControl1] = kControl1PowerOn; }

// A new subpage: the RAM refilled, the subpage number and the new-data flag set.
void FakeMlx90640::measure() {
    // The callback works on a copy of the present RAM, so words it leaves alone keep their last
    // values.
    std::uint16_t ram[kRamWords] = {};
    for (std::uint16_t i = 0; i < kRamWords; ++i) ram[i] = memory_[kRamStart + i];
    if (measure_) measure_(measurements_, ram);
    for (std::uint16_t i = 0; i < kRamWords; ++i) memory_[kRamStart + i] = ram[i];
    const std::uint16_t subpage = measurements_ % 2;
    // With measurement 3, a status of 0x0030 becomes 0x0039: subpage 1 plus the flag.
    memory_[kStatus] = (memory_[kStatus] & ~kSubpageMask) | subpage | kNewData;
    ++measurements_;
}

bool FakeMlx90640::start(std::uint8_t address, bool read) {
    if (absent_) return false;
    if (address == kGeneralCall && !read) {
        generalCall_ = true;
        bytesWritten_ = 0;
        return true;
    }
    if (address != kAddress) return false;
    if (read) {
        // A repeated START after the word address: the words from there on.
        generalCall_ = false;
        highPending_ = true;
        // The address bytes logged an empty write; the read replaces it, so the log shows one
        // transfer.
        if (!transfers_.empty() && !transfers_.back().read && transfers_.back().words.empty()) transfers_.pop_back();
        transfers_.push_back({true, pointer_, {}});
    } else {
        generalCall_ = false;
        bytesWritten_ = 0;
    }
    return true;
}

bool FakeMlx90640::write(std::uint8_t byte) {
    // A refused byte is not counted, so later bytes of the same transfer are refused too.
    if (nackIndex_ && *nackIndex_ == bytesWritten_) return false;
    const unsigned index = bytesWritten_++;
    if (generalCall_) {
        if (byte == kGeneralCallReset) ++generalResets_;
        return true;
    }
    if (index == 0) {
        pointer_ = static_cast<std::uint16_t>(byte << 8);
    } else if (index == 1) {
        pointer_ |= byte;
        transfers_.push_back({false, pointer_, {}});
    } else if (index % 2 == 0) {
        highByte_ = byte;
    } else {
        const auto value = static_cast<std::uint16_t>(highByte_ << 8 | byte);
        transfers_.back().words.push_back(value);
        wordWritten(pointer_++, value);
    }
    return true;
}

std::uint8_t FakeMlx90640::read() {
    if (highPending_) {
        // Polled before the word is fetched, and once per word, so a measurement due now already
        // shows in both bytes.
        if (pointer_ == kStatus) statusRead();
        highPending_ = false;
        return static_cast<std::uint8_t>(memory_[pointer_] >> 8);
    }
    highPending_ = true;
    const std::uint16_t value = memory_[pointer_++];
    transfers_.back().words.push_back(value);
    return static_cast<std::uint8_t>(value & 0xFF);
}

void FakeMlx90640::stop() { generalCall_ = false; }

// Writing 0 to the new-data flag clears it; the next measurement is due some status reads later.
void FakeMlx90640::wordWritten(std::uint16_t address, std::uint16_t value) {
    if (address != kStatus) {
        memory_[address] = value;
        return;
    }
    std::uint16_t& status = memory_[kStatus];
    const bool cleared = (status & kNewData) != 0 && (value & kNewData) == 0;
    // Subpage and flag come from the old value: writing 0x0030 over 0x0009 gives 0x0039, then
    // 0x0031 once the flag is cleared.
    status = (status & (kSubpageMask | kNewData)) | (value & kStatusWritable);
    if (cleared) {
        status &= ~kNewData;
        readsUntilMeasured_ = readsPerMeasurement_;
    }
}

void FakeMlx90640::statusRead() {
    if ((memory_[kStatus] & kNewData) != 0) return;
    if (readsUntilMeasured_ > 0) --readsUntilMeasured_;
    if (readsUntilMeasured_ == 0) measure();
}

}  // namespace test
