/*
 * Serves flash and SRAM accesses from two byte arrays and passes other addresses to the bus, while
 * a second, offset-based pair of methods reads and rewrites the flash array directly.
 */
#include "sim/board/plain_memory.h"

#include <algorithm>
#include <cstring>

#include "board/regs/memory_map.h"
#include "sim/bus/master_access.h"

namespace sim {

namespace {

constexpr std::uint8_t kErasedByte = 0xFF;

std::uint32_t load(const std::vector<std::uint8_t>& memory, std::uint32_t offset, unsigned size) {
    // Starting from zero keeps the upper bytes clear when a little-endian host copies only 1 or 2.
    std::uint32_t value = 0;
    std::memcpy(&value, memory.data() + offset, size);
    return value;
}

}  // namespace

PlainMemory::PlainMemory(Bus& bus) : bus_(bus), flash_(FLASH_SIZE, kErasedByte), sram_(SRAM_SIZE, 0) {}

std::optional<std::uint32_t> PlainMemory::read(std::uint32_t address, unsigned size) {
    // An address below the base wraps to a huge offset, so one comparison covers both ends; a
    // 4-byte read at offset SRAM_SIZE - 2 goes to the bus.
    if (address - FLASH_BASE <= FLASH_SIZE - size) return load(flash_, address - FLASH_BASE, size);
    if (address - SRAM_BASE <= SRAM_SIZE - size) return load(sram_, address - SRAM_BASE, size);
    return masterRead(bus_, address, size);
}

bool PlainMemory::write(std::uint32_t address, std::uint32_t value, unsigned size) {
    if (address - FLASH_BASE < FLASH_SIZE) return false;  // flash changes only through its controller
    if (address - SRAM_BASE <= SRAM_SIZE - size) {
        std::memcpy(sram_.data() + (address - SRAM_BASE), &value, size);
        return true;
    }
    return masterWrite(bus_, address, value, size);
}

void PlainMemory::readFlash(std::uint32_t offset, std::span<std::uint8_t> bytes) const {
    std::copy_n(flash_.begin() + offset, bytes.size(), bytes.begin());
}

// New bytes replace the old outright, setting bits as well as clearing them; offset plus length
// must stay within FLASH_SIZE.
void PlainMemory::writeFlash(std::uint32_t offset, std::span<const std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), flash_.begin() + offset);
}

}  // namespace sim
