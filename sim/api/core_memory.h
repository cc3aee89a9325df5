#pragma once
// The memory port over the core: flash and SRAM as the core holds them, read and written through
// its debugger interface (which makes the core drop what it decoded from flash bytes that
// change), and the peripherals through the board's bus with the models' side effects.
//
// What a core must provide for it: reads and writes of flash and SRAM that move no simulated
// time and take no fault (Emulator::debugRead, debugWrite), and, for flash, that a write makes
// the next fetch or load of those bytes see them, including in the block being executed.
#include "sim/board/board.h"
#include "sim/core/emulator.h"
#include "sim/peripherals/memory_port.h"

namespace sim {

class CoreMemory : public MemoryPort {
public:
    CoreMemory(Emulator& core, Board& board) : core_(core), board_(board) {}

    std::optional<std::uint32_t> read(std::uint32_t address, unsigned size) override;
    bool write(std::uint32_t address, std::uint32_t value, unsigned size) override;
    void readFlash(std::uint32_t offset, std::span<std::uint8_t> bytes) const override;
    void writeFlash(std::uint32_t offset, std::span<const std::uint8_t> bytes) override;

private:
    Emulator& core_;
    Board& board_;
};

}  // namespace sim
