#pragma once
// Flash and SRAM as plain arrays, for a board that runs without a core (the host build of the
// firmware, the models' tests): the memory the flash controller and the µDMA reach until a core
// attaches its own. Flash starts erased and SRAM zeroed; the peripherals are the bus's.
#include <cstdint>
#include <vector>

#include "sim/bus/bus.h"
#include "sim/peripherals/memory_port.h"

namespace sim {

class PlainMemory : public MemoryPort {
public:
    explicit PlainMemory(Bus& bus);

    std::optional<std::uint32_t> read(std::uint32_t address, unsigned size) override;
    bool write(std::uint32_t address, std::uint32_t value, unsigned size) override;
    void readFlash(std::uint32_t offset, std::span<std::uint8_t> bytes) const override;
    void writeFlash(std::uint32_t offset, std::span<const std::uint8_t> bytes) override;

private:
    Bus& bus_;
    std::vector<std::uint8_t> flash_;
    std::vector<std::uint8_t> sram_;
};

}  // namespace sim
