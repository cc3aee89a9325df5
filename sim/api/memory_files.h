#pragma once
// The flash array and the EEPROM kept in files across resets and runs of the simulator. Each is
// saved after every operation that completes (an erase, a program, a commit, an EEPROM write),
// so a run stopped at any point leaves the file as it was after the last of them.
//
// The flash file holds the whole array and the committed protection registers. At the start the
// image is flashed onto the array the file holds, as a flash tool does: every 1 KB page the
// image occupies takes the image's contents, every other page keeps the file's (a program's
// saved settings).
#include <vector>

#include "sim/core/emulator.h"
#include "sim/events/signal.h"
#include "sim/input/store_file.h"
#include "sim/peripherals/eeprom/eeprom.h"
#include "sim/peripherals/flash/flash_controller.h"
#include "sim/peripherals/flash/flash_protection.h"

namespace sim {

class FlashFile {
public:
    // The array, then FMPRE0-3, FMPPE0-3, BOOTCFG and USER_REG0-3 as committed.
    static constexpr std::size_t kPayloadBytes =
        Emulator::kFlashSize + 4 * (2 * FLASH_PROTECTION_WORDS + 1 + FLASH_USER_REGS);

    // Throws StoreFileError for a file that is not a sound flash file of this chip.
    FlashFile(std::string path, Emulator& core, FlashController& controller, FlashProtection& protection);
    void save() const;

private:
    StoreFile file_;
    Emulator& core_;
    FlashProtection& protection_;
    std::vector<Subscription> subscriptions_;
};

class EepromFile {
public:
    // The words, each block's protection, each block's password words.
    static constexpr std::size_t kPayloadBytes =
        4 * (EEPROM_WORDS + EEPROM_BLOCKS + EEPROM_BLOCKS * Eeprom::kPasswordWords);

    EepromFile(std::string path, Eeprom& eeprom);
    void save() const;

private:
    StoreFile file_;
    Eeprom& eeprom_;
    Subscription subscription_;
};

}  // namespace sim
