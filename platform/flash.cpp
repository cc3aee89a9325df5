#include "platform/flash.h"

#include "board/reg.h"
#include "board/regs/flash.h"
#include "board/regs/sysctl.h"

namespace {

constexpr std::uint32_t kFlashWordBytes = 4;
constexpr std::uint32_t kBlocksPerRegister = 32;
constexpr std::uint32_t kBufferBytes = FLASH_WRITE_BUFFER_WORDS * kFlashWordBytes;

// The write key of FMC and FMC2, which BOOTCFG.KEY selects.
std::uint32_t writeKey() {
    const std::uint32_t key =
        (reg::read(SYSCTL_BASE + BOOTCFG) & BOOTCFG_KEY) ? FLASH_KEY_DEFAULT : FLASH_KEY_ALTERNATE;
    return key << FMC_WRKEY_SHIFT;
}

// The access status of the operation just done: it was refused when ARIS rose.
std::int32_t result() { return (reg::read(FLASH_CTRL_BASE + FCRIS) & FCRIS_ARIS) ? -1 : 0; }

void clearStatus() { reg::write(FLASH_CTRL_BASE + FCMISC, FCRIS_ARIS | FCRIS_PRIS | FCRIS_INVDRIS); }

// Register and bit of the block holding address in FMPREn or FMPPEn.
std::uint32_t protectionRegister(std::uint32_t first, std::uint32_t address) {
    return SYSCTL_BASE + first + kFlashWordBytes * (address / FLASH_PROTECT_BYTES / kBlocksPerRegister);
}
std::uint32_t protectionBit(std::uint32_t address) {
    return 1u << (address / FLASH_PROTECT_BYTES % kBlocksPerRegister);
}

}  // namespace

std::int32_t FlashErase(std::uint32_t address) {
    if (address % FLASH_PAGE_BYTES != 0) return -1;
    clearStatus();
    reg::write(FLASH_CTRL_BASE + FMA, address);
    reg::write(FLASH_CTRL_BASE + FMC, writeKey() | FMC_ERASE);
    while (reg::read(FLASH_CTRL_BASE + FMC) & FMC_ERASE) {}  // wait for the erase to finish
    return result();
}

std::int32_t FlashProgram(const std::uint32_t* data, std::uint32_t address, std::uint32_t count) {
    if (address % kFlashWordBytes != 0 || count % kFlashWordBytes != 0) return -1;
    clearStatus();
    const std::uint32_t key = writeKey();
    std::uint32_t at = address;
    const std::uint32_t end = address + count;
    while (at < end) {
        // One buffered write for the words of this 32-word block.
        const std::uint32_t block = at & ~(kBufferBytes - 1);
        reg::write(FLASH_CTRL_BASE + FMA, block);
        for (; at < end && (at & ~(kBufferBytes - 1)) == block; at += kFlashWordBytes)
            reg::write(FLASH_CTRL_BASE + FWBn + (at - block), *data++);
        reg::write(FLASH_CTRL_BASE + FMC2, key | FMC2_WRBUF);
        while (reg::read(FLASH_CTRL_BASE + FMC2) & FMC2_WRBUF) {}  // wait for the buffer to be programmed
        if (result() != 0) return -1;
    }
    return 0;
}

tFlashProtection FlashProtectGet(std::uint32_t address) {
    const std::uint32_t bit = protectionBit(address);
    const bool readable = reg::read(protectionRegister(FMPRE0, address)) & bit;
    const bool programmable = reg::read(protectionRegister(FMPPE0, address)) & bit;
    if (programmable && readable) return FlashReadWrite;
    return readable ? FlashReadOnly : FlashExecuteOnly;
}

std::int32_t FlashProtectSet(std::uint32_t address, tFlashProtection protection) {
    const tFlashProtection now = FlashProtectGet(address);
    if (protection < now) return -1;
    const std::uint32_t bit = protectionBit(address);
    // A written 0 clears the enable; a written 1 leaves the other blocks as they are.
    reg::write(protectionRegister(FMPPE0, address), ~bit);
    if (protection == FlashExecuteOnly) reg::write(protectionRegister(FMPRE0, address), ~bit);
    return 0;
}

std::int32_t FlashProtectSave() {
    const std::uint32_t key = writeKey();
    clearStatus();
    // FMA names the register: FMPREn at 2 n, FMPPEn at 2 n + 1.
    for (std::uint32_t n = 0; n < 2 * FLASH_PROTECTION_WORDS; ++n) {
        reg::write(FLASH_CTRL_BASE + FMA, FLASH_COMMIT_FMPRE0 + n);
        reg::write(FLASH_CTRL_BASE + FMC, key | FMC_COMT);
        while (reg::read(FLASH_CTRL_BASE + FMC) & FMC_COMT) {}  // wait for the commit
    }
    return result();
}
