// The flash's commands byte by byte: the command byte, its address and dummy bytes, the data it
// takes or sends, and the write commands that run when CS# rises.
#include "sim/devices/spi_flash/spi_flash.h"

#include <algorithm>
#include <utility>

namespace sim {

namespace {

constexpr std::uint8_t kWriteEnable = 0x06;
constexpr std::uint8_t kWriteDisable = 0x04;
constexpr std::uint8_t kReadStatus = 0x05;
constexpr std::uint8_t kWriteStatus = 0x01;
constexpr std::uint8_t kRead = 0x03;
constexpr std::uint8_t kFastRead = 0x0B;
constexpr std::uint8_t kPageProgram = 0x02;
constexpr std::uint8_t kSectorErase = 0x20;
constexpr std::uint8_t kBlockErase = 0xD8;
constexpr std::uint8_t kChipErase = 0xC7;
constexpr std::uint8_t kChipEraseAlias = 0x60;
constexpr std::uint8_t kJedecIdCommand = 0x9F;
constexpr std::uint8_t kManufacturerDeviceId = 0x90;
constexpr std::uint8_t kPowerDown = 0xB9;
constexpr std::uint8_t kReleasePowerDown = 0xAB;

constexpr unsigned kAddressBytes = 3;
constexpr unsigned kFastReadDummies = 1;
constexpr unsigned kDeviceIdDummies = 3;
constexpr std::size_t kAddressedCommandBytes = 1 + kAddressBytes;  // a command byte and its address
constexpr std::size_t kWriteStatusBytes = 2;
// Works as a mask because the size is a power of two: 0xFFFF turns the sent address 0x012345 into
// 0x2345.
constexpr std::uint32_t kAddressMask = SpiFlash::kBytes - 1;

}  // namespace

const char* SpiFlash::operationName(Operation operation) {
    switch (operation) {
    case Operation::None: return "none";
    case Operation::PageProgram: return "page program";
    case Operation::SectorErase: return "sector erase";
    case Operation::BlockErase: return "block erase";
    case Operation::ChipErase: return "chip erase";
    case Operation::WriteStatus: return "write status";
    }
    return "?";
}

// sampled() has already counted this byte in bytes_, so the command byte arrives with bytes_ at 1
// and the last address byte with 4.
void SpiFlash::received(std::uint8_t byte) {
    switch (phase_) {
    case Phase::Command: return commandReceived(byte);
    case Phase::Address:
        address_ = address_ << 8 | byte;
        if (++addressBytes_ == kAddressBytes) addressComplete();
        return;
    case Phase::Dummy:
        if (--dummyBytes_ == 0) startOutput();
        return;
    case Phase::Data:
        // The first data byte comes with bytes_ at 5, which makes its offset address_ + 5 - 4 - 1,
        // the address itself. From 0x12FE, three bytes land at offsets 0xFE, 0xFF and 0x00.
        if (command_ == kPageProgram) {
            // Past 256 bytes the address wraps to the page's start and overwrites what came first.
            const std::size_t offset = (address_ + bytes_ - kAddressedCommandBytes - 1) % kPageBytes;
            page_[offset] = byte;
            pageWritten_[offset] = true;
        } else if (command_ == kWriteStatus && bytes_ == kWriteStatusBytes) {
            // Only latched here; complete() moves it into the status register. A third byte leaves
            // it alone but makes execute() refuse the command.
            newStatus_ = byte;
        }
        return;
    case Phase::Output:
    case Phase::Ignored: return;
    }
}

void SpiFlash::commandReceived(std::uint8_t command) {
    command_ = command;
    // The default for refused and unknown commands: the rest of the transaction is dropped and
    // deselected() skips execute(). Refusing commands while busy also keeps page_, newStatus_ and
    // operationAddress_ unchanged for the running operation.
    phase_ = Phase::Ignored;
    if (poweredDown_ && command != kReleasePowerDown) return;
    if (busy() && command != kReadStatus) return;
    switch (command) {
    case kReadStatus:
    case kJedecIdCommand: return startOutput();
    case kRead:
    case kFastRead:
    case kPageProgram:
    case kSectorErase:
    case kBlockErase:
    case kManufacturerDeviceId: phase_ = Phase::Address; return;
    case kReleasePowerDown:
        // Raising CS# straight after the command byte still releases power-down, since execute()
        // runs from this phase too; the dummy bytes matter only for reading the ID.
        phase_ = Phase::Dummy;
        dummyBytes_ = kDeviceIdDummies;
        return;
    case kWriteEnable:
    case kWriteDisable:
    case kWriteStatus:
    case kChipErase:
    case kChipEraseAlias:
    // Apart from write status, these take no data. The Data phase lets execute() run and keeps
    // bytes_ counting, so a surplus byte makes the length check fail.
    case kPowerDown: phase_ = Phase::Data; return;
    default: return;
    }
}

void SpiFlash::addressComplete() {
    address_ &= kAddressMask;
    switch (command_) {
    case kRead:
    case kManufacturerDeviceId: return startOutput();
    case kFastRead:
        phase_ = Phase::Dummy;
        dummyBytes_ = kFastReadDummies;
        return;
    case kPageProgram:
        // The buffer starts afresh for each page program; pageWritten_ marks the offsets actually
        // sent, so complete() leaves the others alone.
        page_.fill(kErased);
        pageWritten_.fill(false);
        phase_ = Phase::Data;
        return;
    // The erases take no data, but bytes after the address are still counted and make execute()
    // refuse them.
    default: phase_ = Phase::Data; return;
    }
}

std::uint8_t SpiFlash::nextOutput() {
    const std::size_t n = outputs_++;
    switch (command_) {
    case kReadStatus: return status_;  // as it is now, so a poll sees BUSY clear
    case kJedecIdCommand: return kJedecId[n % kJedecId.size()];
    // The lowest address bit picks which ID comes first: address 0 gives 0xEF, 0x10, 0xEF, and
    // address 1 gives 0x10, 0xEF, 0x10.
    case kManufacturerDeviceId: return (n + address_) % 2 == 0 ? kJedecId[0] : kDeviceId;
    case kReleasePowerDown: return kDeviceId;
    // Masking the sum wraps the read: from address 0xFFFF the second byte comes from address 0.
    default: return array_[(address_ + n) & kAddressMask];
    }
}

// Called by deselected() on a byte boundary, for reads as well, which fall through to the default.
// Exact byte counts reject commands that were cut short or ran on, and a refused write leaves WEL
// set.
void SpiFlash::execute() {
    const bool enabled = status_ & kWel;
    switch (command_) {
    case kWriteEnable:
        if (bytes_ == 1) status_ |= kWel;
        return;
    case kWriteDisable:
        if (bytes_ == 1) status_ &= static_cast<std::uint8_t>(~kWel);
        return;
    case kPowerDown:
        if (bytes_ == 1) poweredDown_ = true;
        return;
    case kReleasePowerDown: poweredDown_ = false; return;
    case kWriteStatus:
        if (bytes_ == kWriteStatusBytes && enabled) begin(Operation::WriteStatus, kWriteStatusTime);
        return;
    case kPageProgram:
        // More than four bytes means at least one data byte followed the address.
        if (bytes_ > kAddressedCommandBytes && enabled && !protectedArray()) {
            // Rounds down to the page start, 0x12FE to 0x1200, because page_ is indexed from
            // there.
            operationAddress_ = address_ & ~static_cast<std::uint32_t>(kPageBytes - 1);
            begin(Operation::PageProgram, kPageProgramTime);
        }
        return;
    case kSectorErase:
    case kBlockErase:
        if (bytes_ == kAddressedCommandBytes && enabled && !protectedArray()) {
            const bool sector = command_ == kSectorErase;
            // Any address inside the unit selects it: 0x5678 gives sector 0x5000. A block is as
            // large as the array, so its start comes out as 0.
            operationAddress_ = address_ & ~static_cast<std::uint32_t>((sector ? kSectorBytes : kBlockBytes) - 1);
            begin(sector ? Operation::SectorErase : Operation::BlockErase, sector ? kSectorEraseTime : kBlockEraseTime);
        }
        return;
    case kChipErase:
    case kChipEraseAlias:
        if (bytes_ == 1 && enabled && !protectedArray()) begin(Operation::ChipErase, kChipEraseTime);
        return;
    default: return;
    }
}

// Only marks the operation as running; the array or status bits change in complete(). WEL stays
// set meanwhile, so with no other bits set a status read returns 0x03.
void SpiFlash::begin(Operation operation, Time time) {
    operation_ = operation;
    status_ |= kBusy;
    operationEvent_ = clock_.scheduleIn(time, [this] {
        // Cleared first, since the event has fired and the destructor must not cancel it.
        operationEvent_ = 0;
        complete();
    });
}

// Applies the operation when its time is up. Programming ANDs the buffer into the array, so 0xF0
// programmed with 0x3C becomes 0x30.
void SpiFlash::complete() {
    const auto erase = [this](std::size_t bytes) { std::fill_n(array_.begin() + operationAddress_, bytes, kErased); };
    const Operation operation = std::exchange(operation_, Operation::None);
    switch (operation) {
    case Operation::PageProgram:
        // Programming only takes bits from 1 to 0; an erase brings them back.
        for (std::size_t offset = 0; offset < kPageBytes; ++offset)
            if (pageWritten_[offset]) array_[operationAddress_ + offset] &= page_[offset];
        break;
    case Operation::SectorErase: erase(kSectorBytes); break;
    case Operation::BlockErase: erase(kBlockBytes); break;
    case Operation::ChipErase:
        // The erase starts at operationAddress_; a start left by an earlier operation would run
        // the fill past the array's end.
        operationAddress_ = 0;
        erase(kBytes);
        break;
    case Operation::WriteStatus:
        // BUSY and WEL come from the old value, the rest from the new one: writing 0xFF over 0x03
        // gives 0xBF here and 0xBC after the clearing below.
        status_ = static_cast<std::uint8_t>((status_ & ~kWritableStatus) | (newStatus_ & kWritableStatus));
        break;
    case Operation::None: break;
    }
    // Dropping WEL makes each write need its own write enable.
    status_ &= static_cast<std::uint8_t>(~(kBusy | kWel));
    // The file holds only the array, so a status write has nothing to save.
    if (operation != Operation::WriteStatus) save();
}

}  // namespace sim
