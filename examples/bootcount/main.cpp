// bootcount: counts the board's starts in the EEPROM. At each start it reads the count from the
// first EEPROM word (erased, 0xFFFFFFFF, before the first start), adds one, writes it back and
// prints "boot N" on the console; then it waits for the next reset.
#include <cstdint>

#include "board/regs/eeprom.h"
#include "examples/console/console.h"
#include "platform/eeprom.h"
#include "platform/sysctl.h"

namespace {

constexpr std::uint32_t kCountAddress = 0;  // the first word of block 0

}  // namespace

int main() {
    consoleInit();
    SysCtlPeripheralEnable(SYSCTL_PERIPH_EEPROM0);
    if (EEPROMInit() != EEPROM_INIT_OK) {
        consolePut("EEPROM failed\r\n");
        for (;;) {}
    }
    std::uint32_t count = 0;
    EEPROMRead(&count, kCountAddress, sizeof count);
    if (count == EEPROM_ERASED) count = 0;
    ++count;
    const std::uint32_t failed = EEPROMProgram(&count, kCountAddress, sizeof count);
    consolePut("boot ");
    consolePutNumber(count);
    consolePut(failed ? " (not saved)\r\n" : "\r\n");
    for (;;) {}
}
