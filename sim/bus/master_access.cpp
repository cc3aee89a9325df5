/*
 * Turns a byte, halfword or word access into calls on the word-aligned registers of the peripheral
 * at that address. Both entry points ask served() first and touch the model only when it returns a
 * region, so a refused access has no side effects.
 */
#include "sim/bus/master_access.h"

namespace sim {

namespace {

constexpr std::uint32_t kMasterWordBytes = 4;

// A word is handled apart because shifting a 32-bit value by 32 is undefined; size 1 gives 0xFF,
// size 2 gives 0xFFFF.
std::uint32_t laneMask(unsigned size) { return size >= kMasterWordBytes ? 0xFFFFFFFFu : (1u << (8 * size)) - 1; }

// The region serving a register at `address`, or none.
const Bus::Region* served(Bus& bus, std::uint32_t address) {
    const Bus::Region* region = bus.find(address);
    // The clock is tested before peek(), so a gated block is not asked for its registers. A
    // peripheral that keeps the default peek() is refused here too.
    if (!region || !region->isClocked()) return nullptr;
    // A register block tells where it has no register by having nothing to show there.
    if (!region->peripheral->peek((address - region->base) & ~(kMasterWordBytes - 1))) return nullptr;
    return region;
}

}  // namespace

std::optional<std::uint32_t> masterRead(Bus& bus, std::uint32_t address, unsigned size) {
    const Bus::Region* region = served(bus, address);
    if (!region) return std::nullopt;
    const std::uint32_t offset = address - region->base;
    // Even a byte read makes one full word read, with that register's side effects.
    const std::uint32_t word = region->peripheral->read(offset & ~(kMasterWordBytes - 1));
    // A halfword at offset 6 reads the word at 4, shifts it right by 16 and keeps 0xFFFF.
    return (word >> (8 * (offset % kMasterWordBytes))) & laneMask(size);
}

bool masterWrite(Bus& bus, std::uint32_t address, std::uint32_t value, unsigned size) {
    const Bus::Region* region = served(bus, address);
    if (!region) return false;
    const std::uint32_t offset = address - region->base;
    const std::uint32_t word = offset & ~(kMasterWordBytes - 1);
    if (size >= kMasterWordBytes) {
        region->peripheral->write(word, value);
    } else {
        // A byte 0xAB at offset 5 goes to word 4 with shift 8, so value 0xAB00 and lanes 0xFF00.
        const unsigned shift = 8 * (offset % kMasterWordBytes);
        region->peripheral->writeLanes(word, (value & laneMask(size)) << shift, laneMask(size) << shift);
    }
    return true;
}

}  // namespace sim
