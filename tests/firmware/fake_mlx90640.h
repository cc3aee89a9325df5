#pragma once
// A scripted MLX90640 on the fake bus: 16-bit words at 16-bit addresses, high byte first, the
// status register's new-data flag and subpage, and a log of the transfers it took part in.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "tests/firmware/fake_i2c_master.h"

namespace test {

class FakeMlx90640 : public I2cTarget {
public:
    static constexpr std::uint8_t kAddress = 0x33;
    static constexpr std::uint16_t kStatus = 0x8000;
    static constexpr std::uint16_t kControl1 = 0x800D;
    static constexpr std::uint16_t kRamStart = 0x0400;
    static constexpr std::uint16_t kRamWords = 832;
    static constexpr std::uint16_t kNewData = 1u << 3;

    // One transfer: the word address sent, then the words written or read.
    struct Transfer {
        bool read;
        std::uint16_t address;
        std::vector<std::uint16_t> words;
        bool operator==(const Transfer&) const = default;
    };

    // Fills the RAM for measurement n (0, 1, ...), which the status register then reports as
    // subpage n % 2.
    using Measure = std::function<void(int n, std::uint16_t* ram)>;

    FakeMlx90640();

    std::uint16_t& word(std::uint16_t address) { return memory_[address]; }
    void setMeasure(Measure measure) { measure_ = std::move(measure); }
    // Status reads after the new-data flag is cleared until the next measurement is there. The
    // first measurement is there at the first read.
    void setReadsPerMeasurement(unsigned reads) { readsPerMeasurement_ = reads; }
    // The sensor does not answer at all; or it leaves written byte `index` of every transfer
    // (0 and 1: the word address) unacknowledged.
    void setAbsent(bool absent) { absent_ = absent; }
    void nackWrittenByte(std::optional<unsigned> index) { nackIndex_ = index; }

    int measurements() const { return measurements_; }
    int generalResets() const { return generalResets_; }
    const std::vector<Transfer>& transfers() const { return transfers_; }
    void clearTransfers() { transfers_.clear(); }

    bool start(std::uint8_t address, bool read) override;
    bool write(std::uint8_t byte) override;
    std::uint8_t read() override;
    void stop() override;

private:
    void measure();
    void wordWritten(std::uint16_t address, std::uint16_t value);
    void statusRead();

    std::map<std::uint16_t, std::uint16_t> memory_;
    Measure measure_;
    unsigned readsPerMeasurement_ = 2;
    unsigned readsUntilMeasured_ = 0;
    bool absent_ = false;
    std::optional<unsigned> nackIndex_;
    int measurements_ = 0;
    int generalResets_ = 0;

    bool generalCall_ = false;  // the bytes written go to the general call
    unsigned bytesWritten_ = 0;
    std::uint16_t pointer_ = 0;
    std::uint8_t highByte_ = 0;
    bool highPending_ = true;  // the next read byte is a word's high byte
    std::vector<Transfer> transfers_;
};

}  // namespace test
