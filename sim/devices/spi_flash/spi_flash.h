#pragma once
// A 25-series SPI NOR flash of 64 KiB (512 Kbit) with the common command set and the
// identification of Winbond's W25X05CL: manufacturer 0xEF, memory type 0x30, capacity 0x10.
// Mode 0 or 3: it samples SI on rising edges of SCK and shifts SO out on falling ones, and drives
// SO only while it sends (undriven otherwise). WP# and HOLD# are tied high on the board.
//
// Commands: WREN 0x06, WRDI 0x04, RDSR 0x05, WRSR 0x01 (BP0-BP2, TB, SRP), READ 0x03, FAST READ
// 0x0B (one dummy byte), PAGE PROGRAM 0x02 (1 to 256 bytes, wrapping inside the page; programming
// only clears bits), SECTOR ERASE 0x20 (4 KiB), BLOCK ERASE 0xD8 (64 KiB), CHIP ERASE 0xC7 and
// 0x60, JEDEC ID 0x9F, manufacturer and device ID 0x90, POWER DOWN 0xB9 and RELEASE 0xAB (with
// the device ID after three dummy bytes). A write command runs when CS# rises after its last
// byte, and only after WREN; one cut off inside a byte, or with the wrong number of bytes, does
// nothing. It then takes the write-in-progress time below, with BUSY (bit 0) set in the status
// register, and clears WEL when done; while busy only RDSR is taken, and in power-down only
// RELEASE. Reads past the end wrap to address 0; the ID commands repeat their bytes.
//
// Where this model takes one way: the write-in-progress times are the model's (typical figures
// of the family); any block-protect bit protects the whole array (the parts' finer tables are
// not modelled); the status register is volatile; the array starts erased (all 0xFF). With
// keepIn(FILE) the array is kept in that file, a memory file of the simulator's (store_file.h):
// read at once (refused when it is not one of this part's) or created erased, and written again
// after each program or erase completes.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/devices/device.h"
#include "sim/input/store_file.h"
#include "sim/time/clock.h"
#include "sim/wires/spi_bus.h"

namespace sim {

class SpiFlash : public Device, private SpiTarget {
public:
    static constexpr std::size_t kBytes = 64 * 1024;
    static constexpr std::size_t kPageBytes = 256;
    static constexpr std::size_t kSectorBytes = 4 * 1024;
    static constexpr std::size_t kBlockBytes = 64 * 1024;
    static constexpr std::array<std::uint8_t, 3> kJedecId{0xEF, 0x30, 0x10};
    static constexpr std::uint8_t kDeviceId = 0x10;
    static constexpr std::uint8_t kErased = 0xFF;
    static constexpr unsigned kByteBits = 8;              // a byte on the bus
    static constexpr const char* kFileKind = "SPIflash";  // in its memory file's header

    // Status register bits.
    static constexpr std::uint8_t kBusy = 1u << 0;
    static constexpr std::uint8_t kWel = 1u << 1;
    static constexpr std::uint8_t kBlockProtect = 7u << 2;  // BP0-BP2
    static constexpr std::uint8_t kTopBottom = 1u << 5;
    static constexpr std::uint8_t kSrp = 1u << 7;
    static constexpr std::uint8_t kWritableStatus = kBlockProtect | kTopBottom | kSrp;

    // Write-in-progress times.
    static constexpr Time kPageProgramTime = milliseconds(1);
    static constexpr Time kSectorEraseTime = milliseconds(50);
    static constexpr Time kBlockEraseTime = milliseconds(400);
    static constexpr Time kChipEraseTime = milliseconds(400);
    static constexpr Time kWriteStatusTime = milliseconds(10);

    // `bus`: the SPI bus on the SCK and SI nets; `select`: CS#; `out`: SO.
    SpiFlash(std::string name, Clock& clock, SpiBus& bus, Terminal& select, Terminal& out);
    // The device of its part on the board, built from the part's line of the wiring table.
    static std::unique_ptr<Device> build(const PartSite& site);
    ~SpiFlash() override;

    // Keeps the array in `path` from now on (see the file comment); throws StoreFileError.
    void keepIn(const std::string& path);
    std::string file() const { return store_ ? store_->path() : std::string(); }

    std::uint8_t status() const { return status_; }
    bool busy() const { return status_ & kBusy; }
    bool poweredDown() const { return poweredDown_; }
    std::uint8_t at(std::size_t address) const { return array_.at(address); }

    void writeState(json::Object& state) const override;
    std::string status(bool colour) const override;

private:
    enum class Phase { Command, Address, Dummy, Data, Output, Ignored };
    enum class Operation { None, PageProgram, SectorErase, BlockErase, ChipErase, WriteStatus };

    void selected() override;
    void deselected() override;
    void sampled(bool bit) override;
    void shifted() override;

    // spi_flash_commands.cpp: what each byte of a transaction does, and the write commands.
    void received(std::uint8_t byte);
    void commandReceived(std::uint8_t command);
    void addressComplete();
    void startOutput();
    std::uint8_t nextOutput();
    void execute();
    void begin(Operation operation, Time time);
    void complete();
    bool protectedArray() const { return (status_ & kBlockProtect) != 0; }
    void save();
    static const char* operationName(Operation operation);

    Clock& clock_;
    SpiBus& bus_;
    Terminal& out_;
    std::vector<std::uint8_t> array_ = std::vector<std::uint8_t>(kBytes, kErased);
    std::optional<StoreFile> store_;

    std::uint8_t status_ = 0;
    bool poweredDown_ = false;
    Operation operation_ = Operation::None;
    Clock::EventId operationEvent_ = 0;
    std::uint32_t operationAddress_ = 0;
    std::uint8_t newStatus_ = 0;
    std::array<std::uint8_t, kPageBytes> page_{};
    std::array<bool, kPageBytes> pageWritten_{};

    // The transaction since CS# fell.
    Phase phase_ = Phase::Ignored;
    std::uint8_t command_ = 0;
    std::size_t bytes_ = 0;  // whole bytes received
    unsigned bits_ = 0;      // bits of the byte being received
    std::uint8_t shift_ = 0;
    std::uint32_t address_ = 0;
    unsigned addressBytes_ = 0;
    unsigned dummyBytes_ = 0;
    std::size_t outputs_ = 0;  // bytes sent in this transaction
    std::uint8_t outByte_ = 0;
    unsigned outBits_ = 0;  // bits of outByte_ on SO
    bool sending_ = false;
};

}  // namespace sim
