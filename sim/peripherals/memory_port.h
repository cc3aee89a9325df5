#pragma once
// Memory as the chip's other bus master (the µDMA) and the flash controller reach it. The core
// holds flash and SRAM, fetching and decoding code from them, so whoever runs the core provides
// this port over the core's memory; without a core the board's plain memory serves it.
#include <cstdint>
#include <optional>
#include <span>

namespace sim {

class MemoryPort {
public:
    virtual ~MemoryPort() = default;

    // An access of `size` bytes (1, 2 or 4, at an address that is a multiple of it) as a bus master
    // makes it: flash (read only), SRAM, and the peripherals' registers with their side effects.
    // nullopt or false: a bus error, and nothing was accessed.
    virtual std::optional<std::uint32_t> read(std::uint32_t address, unsigned size) = 0;
    virtual bool write(std::uint32_t address, std::uint32_t value, unsigned size) = 0;

    // The flash array as its controller changes it, at byte offsets from its base. A write
    // replaces the bytes and tells the core that they changed: whatever it decoded from them
    // goes, and the next fetch or load sees the new contents.
    virtual void readFlash(std::uint32_t offset, std::span<std::uint8_t> bytes) const = 0;
    virtual void writeFlash(std::uint32_t offset, std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace sim
