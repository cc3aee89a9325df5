/*
 * Keeps two copies of the protection and user registers: working values, which the checks use, and
 * committed values, which reset() copies over them. commit() moves one register from the first to
 * the second; BOOTCFG has only the committed copy, so a commit of it acts at once, on writeKey()
 * too.
 */
#include "sim/peripherals/flash/flash_protection.h"

#include "board/regs/flash.h"

namespace sim {

namespace {

constexpr unsigned kBlocksPerWord = 32;

bool enabled(const std::array<std::uint32_t, FLASH_PROTECTION_WORDS>& words, std::uint32_t offset) {
    const std::uint32_t block = offset / FLASH_PROTECT_BYTES;
    // Offsets past the last enable bit count as protected, which also bounds the index below.
    // Offset 0x11000 is block 34: word 1, bit 2.
    if (block >= FLASH_PROTECTION_WORDS * kBlocksPerWord) return false;
    return (words[block / kBlocksPerWord] >> (block % kBlocksPerWord)) & 1u;
}

}  // namespace

FlashProtection::Committed FlashProtection::shipped() {
    Committed c{};
    c.fmpre.fill(kAllEnabled);
    c.fmppe.fill(kAllEnabled);
    c.bootcfg = BOOTCFG_RESET;
    c.user.fill(kAllEnabled);
    return c;
}

bool FlashProtection::readable(std::uint32_t offset) const { return enabled(fmpre_, offset); }
bool FlashProtection::programmable(std::uint32_t offset) const { return enabled(fmppe_, offset); }

std::uint32_t FlashProtection::writeKey() const {
    return (committed_.bootcfg & BOOTCFG_KEY) ? FLASH_KEY_DEFAULT : FLASH_KEY_ALTERNATE;
}

bool FlashProtection::commit(std::uint32_t address, std::uint32_t data) {
    // Even addresses name FMPREn and odd ones FMPPEn, so 3 is FMPPE1. In the next test a smaller
    // address wraps to a huge unsigned value and fails.
    if (address < 2 * FLASH_PROTECTION_WORDS) {
        const unsigned n = address / 2;
        if (address % 2 == 0)
            committed_.fmpre[n] = fmpre_[n];
        else
            committed_.fmppe[n] = fmppe_[n];
    } else if (address - FLASH_COMMIT_USER_REG0 < FLASH_USER_REGS) {
        // Committing a user register marks it as written.
        const unsigned n = address - FLASH_COMMIT_USER_REG0;
        user_[n] &= ~USER_REG_NW;
        committed_.user[n] = user_[n];
    } else if (address == FLASH_COMMIT_BOOTCFG) {
        committed_.bootcfg &= data & ~BOOTCFG_NW;
    } else {
        return false;
    }
    committedChanged.emit();
    return true;
}

void FlashProtection::reset() {
    fmpre_ = committed_.fmpre;
    fmppe_ = committed_.fmppe;
    user_ = committed_.user;
}

void FlashProtection::restore(const Committed& committed) {
    // Does not emit committedChanged.
    committed_ = committed;
    reset();
}

}  // namespace sim
