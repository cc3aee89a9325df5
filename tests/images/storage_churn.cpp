// Keeps the flash and the EEPROM busy for the tests of the files that keep them: it prints what a
// previous run left (the EEPROM's first word and the flash page's first word), then counts v up
// forever, writing v to EEPROM word (v - 1) % 16 of block 0 and programming it into word
// (v - 1) % 256 of the flash page at kPage, which it erases before each first word. Any moment
// leaves the EEPROM block with the latest v of each word, and the page with consecutive values
// from its first word on, then erased words.
#include <cstdint>

#include "board/regs/memory_map.h"
#include "examples/console/console.h"
#include "platform/eeprom.h"
#include "platform/flash.h"
#include "platform/sysctl.h"

namespace {

constexpr std::uint32_t kPage = 0x30000;
constexpr std::uint32_t kPageWords = 256;
constexpr std::uint32_t kBlockWords = 16;

std::uint32_t flashWord(std::uint32_t address) { return *reinterpret_cast<const volatile std::uint32_t*>(address); }

}  // namespace

int main() {
    consoleInit();
    SysCtlPeripheralEnable(SYSCTL_PERIPH_EEPROM0);
    EEPROMInit();
    std::uint32_t first = 0;
    EEPROMRead(&first, 0, sizeof first);
    consolePut("eeprom ");
    consolePutNumber(first);
    consolePut(" flash ");
    consolePutNumber(flashWord(FLASH_BASE + kPage));
    consolePut("\r\n");
    for (std::uint32_t v = 1;; ++v) {
        const std::uint32_t word = (v - 1) % kPageWords;
        if (word == 0) FlashErase(kPage);
        FlashProgram(&v, kPage + 4 * word, sizeof v);
        EEPROMProgram(&v, 4 * ((v - 1) % kBlockWords), sizeof v);
    }
}
