#pragma once
// What the chip's memory blocks share: the flash's non-volatile registers (shown in System
// Control's page, obeyed by the flash controller), the port to the memory the core holds (for
// the flash controller and the µDMA), and the EEPROM's finished write, whose interrupt status
// the flash controller's registers report.
#include "sim/events/signal.h"
#include "sim/peripherals/flash/flash_protection.h"
#include "sim/peripherals/memory_port.h"

namespace sim {

struct ChipStorage {
    FlashProtection protection;
    // Set by whoever holds flash and SRAM: the board's plain memory, or the core's.
    MemoryPort* memory = nullptr;
    Signal<> eepromDone;
};

}  // namespace sim
