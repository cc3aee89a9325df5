/*
 * Routes each access by its address: what lies wholly in flash or SRAM goes to the core's debugger
 * interface, the rest to the board's bus as a master access. Word writes to flash are refused
 * here, and only writeFlash changes the array.
 */
#include "sim/api/core_memory.h"

#include <array>
#include <stdexcept>

#include "sim/bus/master_access.h"

namespace sim {

namespace {

constexpr unsigned kPortWordBytes = 4;

bool inFlash(std::uint32_t address, unsigned size) {
    // The unsigned subtraction wraps for an address below the base, so one comparison checks both
    // ends. For 4 bytes, offset kFlashSize - 4 still passes and kFlashSize - 3 does not.
    return address - Emulator::kFlashBase <= Emulator::kFlashSize - size;
}
bool inSram(std::uint32_t address, unsigned size) {
    return address - Emulator::kSramBase <= Emulator::kSramSize - size;
}

}  // namespace

std::optional<std::uint32_t> CoreMemory::read(std::uint32_t address, unsigned size) {
    if (!inFlash(address, size) && !inSram(address, size)) return masterRead(board_.bus, address, size);
    std::array<std::uint8_t, kPortWordBytes> bytes{};
    core_.debugRead(address, std::span(bytes).first(size));
    std::uint32_t value = 0;
    // Little-endian: bytes 78 56 34 12 give 0x12345678.
    for (unsigned i = 0; i < size; ++i) value |= std::uint32_t{bytes[i]} << (8 * i);
    return value;
}

bool CoreMemory::write(std::uint32_t address, std::uint32_t value, unsigned size) {
    if (address - Emulator::kFlashBase < Emulator::kFlashSize) return false;  // only its controller programs flash
    if (!inSram(address, size)) return masterWrite(board_.bus, address, value, size);
    std::array<std::uint8_t, kPortWordBytes> bytes{};
    for (unsigned i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    // A write the core took only in part counts as failed.
    return core_.debugWrite(address, std::span(bytes).first(size)) == size;
}

void CoreMemory::readFlash(std::uint32_t offset, std::span<std::uint8_t> bytes) const {
    if (core_.debugRead(Emulator::kFlashBase + offset, bytes) != bytes.size())
        throw std::out_of_range("flash read past the array");
}

void CoreMemory::writeFlash(std::uint32_t offset, std::span<const std::uint8_t> bytes) {
    if (core_.debugWrite(Emulator::kFlashBase + offset, bytes) != bytes.size())
        throw std::out_of_range("flash write past the array");
}

}  // namespace sim
