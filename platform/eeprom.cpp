/*
 * Moves words to and from the EEPROM through one data register, after splitting a byte address
 * into a block and a word offset. The module steps the offset itself, while the code steps the
 * block. EEPROMInit must succeed before the other calls are used, and each operation is finished
 * by polling EEDONE without a time limit.
 */
#include "platform/eeprom.h"

#include "board/reg.h"
#include "board/regs/eeprom.h"
#include "board/regs/sysctl.h"
#include "platform/sysctl.h"

namespace {

constexpr std::uint32_t kEepromWordBytes = 4;
constexpr std::uint32_t kBlockBytes = EEPROM_BLOCK_WORDS * kEepromWordBytes;
// The datasheet asks for 6 system clocks after the clock is enabled, or the module is reset,
// before its registers are read: two passes of SysCtlDelay.
constexpr std::uint32_t kSettleDelay = 2;
constexpr std::uint32_t kErrors = EEDONE_NOPERM | EEDONE_WRBUSY;
constexpr std::uint32_t kRetries = EESUPP_PRETRY | EESUPP_ERETRY;

void waitWhileWorking() {
    while (reg::read(EEPROM_BASE + EEDONE) & EEDONE_WORKING) {}  // wait for the operation to finish
}

// Address 68, with 64-byte blocks, gives block 1 and word offset 1.
void select(std::uint32_t address) {
    reg::write(EEPROM_BASE + EEBLOCK, address / kBlockBytes);
    reg::write(EEPROM_BASE + EEOFFSET, address % kBlockBytes / kEepromWordBytes);
}

}  // namespace

std::uint32_t EEPROMInit() {
    SysCtlDelay(kSettleDelay);
    waitWhileWorking();
    // A retry already flagged ends the start-up before the reset; the second check below catches
    // one raised by the reset itself.
    if (reg::read(EEPROM_BASE + EESUPP) & kRetries) return EEPROM_INIT_ERROR;
    reg::setBits(SYSCTL_BASE + SREEPROM, 1);
    SysCtlDelay(kSettleDelay);
    reg::clearBits(SYSCTL_BASE + SREEPROM, 1);
    SysCtlDelay(kSettleDelay);
    waitWhileWorking();
    return (reg::read(EEPROM_BASE + EESUPP) & kRetries) ? EEPROM_INIT_ERROR : EEPROM_INIT_OK;
}

std::uint32_t EEPROMSizeGet() { return (reg::read(EEPROM_BASE + EESIZE) & EESIZE_WORDCNT_MASK) * kEepromWordBytes; }

std::uint32_t EEPROMBlockCountGet() { return reg::read(EEPROM_BASE + EESIZE) >> EESIZE_BLKCNT_SHIFT; }

void EEPROMRead(std::uint32_t* data, std::uint32_t address, std::uint32_t count) {
    select(address);
    // Reading 8 bytes from 60 takes the last word of block 0, selects block 1, and goes on at
    // offset 0, where the wrap has left it.
    for (std::uint32_t at = address; at < address + count; at += kEepromWordBytes) {
        *data++ = reg::read(EEPROM_BASE + EERDWRINC);
        // The offset wraps within its block: the next block is selected by hand.
        if ((at + kEepromWordBytes) % kBlockBytes == 0)
            reg::write(EEPROM_BASE + EEBLOCK, (at + kEepromWordBytes) / kBlockBytes);
    }
}

std::uint32_t EEPROMProgram(const std::uint32_t* data, std::uint32_t address, std::uint32_t count) {
    waitWhileWorking();
    select(address);
    for (std::uint32_t at = address; at < address + count; at += kEepromWordBytes) {
        reg::write(EEPROM_BASE + EERDWRINC, *data++);
        waitWhileWorking();
        // Stops at the first failing word; the words before it stay programmed.
        if (const std::uint32_t errors = reg::read(EEPROM_BASE + EEDONE) & kErrors) return errors;
        if ((at + kEepromWordBytes) % kBlockBytes == 0)
            reg::write(EEPROM_BASE + EEBLOCK, (at + kEepromWordBytes) / kBlockBytes);
    }
    return 0;
}
