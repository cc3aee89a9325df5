// Bit-band aliases and the ROM region: bits of an SRAM word set, cleared and read through the
// SRAM alias; Port F's clock enabled, waited for and a direction bit set through the peripheral
// alias; a word of ROM read. Last, a read through the alias of unclocked Port C, which faults.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/bitband.h"
#include "board/regs/gpio.h"
#include "board/regs/memory_map.h"
#include "board/regs/sysctl.h"

extern "C" {
std::uint32_t target;
std::uint32_t afterSet, afterByteBit, afterClear;
std::uint32_t bitReads[2];  // bit 5, bit 4 of target after the first set
std::uint32_t romWord = 1;
std::uint32_t portFDirection;
std::uint32_t portCBit;
}

namespace {

volatile std::uint32_t& alias(std::uint32_t bitbandBase, std::uint32_t regionBase, std::uint32_t address,
                              unsigned bit) {
    return *reinterpret_cast<volatile std::uint32_t*>(bitbandBase + 32 * (address - regionBase) + 4 * bit);
}
volatile std::uint32_t& sramBit(const void* address, unsigned bit) {
    return alias(SRAM_BITBAND_BASE, SRAM_BASE, reinterpret_cast<std::uint32_t>(address), bit);
}
volatile std::uint32_t& peripheralBit(std::uint32_t address, unsigned bit) {
    return alias(PERIPHERAL_BITBAND_BASE, PERIPHERAL_BASE, address, bit);
}

constexpr unsigned kPortF = 5;
constexpr unsigned kRedLedPin = 1;

}  // namespace

int main() {
    sramBit(&target, 5) = 1;
    afterSet = target;
    bitReads[0] = sramBit(&target, 5);
    bitReads[1] = sramBit(&target, 4);
    sramBit(reinterpret_cast<std::uint8_t*>(&target) + 2, 3) = 0xFFFFFFFF;  // only bit 0 of the value counts
    afterByteBit = target;
    sramBit(&target, 5) = 0;
    afterClear = target;

    romWord = *reinterpret_cast<volatile std::uint32_t*>(ROM_BASE);

    peripheralBit(SYSCTL_BASE + RCGCGPIO, kPortF) = 1;
    while (!peripheralBit(SYSCTL_BASE + PRGPIO, kPortF)) {}  // wait for Port F to be ready
    peripheralBit(GPIO_PORTF_BASE + GPIODIR, kRedLedPin) = 1;
    portFDirection = reg::read(GPIO_PORTF_BASE + GPIODIR);

    portCBit = peripheralBit(GPIO_PORTC_BASE + GPIODATA_ALL, 0);
    for (;;) {}
}
