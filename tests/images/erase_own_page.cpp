// Erases the flash page its own main runs from: once the erase is done the core fetches erased
// words (0xFFFFFFFF, an undefined instruction) and faults, as on the chip after the stall.
#include <cstdint>

#include "board/regs/flash.h"
#include "platform/flash.h"

int main() {
    const auto self = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&main));
    FlashErase(self & ~(FLASH_PAGE_BYTES - 1));
    for (;;) {}
}
