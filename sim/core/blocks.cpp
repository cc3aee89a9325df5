// Translation blocks as the block hook sees them: their instruction count, for counting executed
// instructions a block at a time, and the hints in them.
//
// Unicorn 2.0.1 behaviour this relies on (measured): the block hook runs before any instruction
// of the block, with the block's address and its size in bytes; a block is straight-line code,
// so once entered all its instructions run unless one of them faults or raises an exception.
#include "sim/core/core_state.h"

namespace sim {

namespace {

// First halfwords 0b11101, 0b11110 and 0b11111 in bits 15:11 start a 32-bit Thumb instruction.
constexpr unsigned kWideShift = 11;
constexpr unsigned kWideFirst = 0b11101;
constexpr std::uint16_t kSev16 = 0xBF40;
constexpr std::uint16_t kHint32First = 0xF3AF;
constexpr std::uint16_t kSev32Second = 0x8004;

}  // namespace

Emulator::Impl::BlockInfo Emulator::Impl::blockAt(std::uint32_t address, std::uint32_t size) {
    const bool inFlash = address - kFlashBase < kFlashSize;
    if (inFlash) {
        const BlockInfo& cached = flashBlocks[(address - kFlashBase) / 2];
        if (cached.size == size) return cached;
    }
    BlockInfo info;
    info.size = static_cast<std::uint16_t>(size);
    for (std::uint32_t at = address; at < address + size; ++info.instructions) {
        const std::uint16_t first = fetchHalf(at);
        const bool wide = (first >> kWideShift) >= kWideFirst;
        if (first == kSev16 || (wide && first == kHint32First && fetchHalf(at + 2) == kSev32Second)) info.sev = true;
        at += wide ? 4 : 2;
    }
    if (inFlash) flashBlocks[(address - kFlashBase) / 2] = info;
    return info;
}

}  // namespace sim
