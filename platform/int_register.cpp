// IntRegister on the chip: the RAM vector table is g_pfnRAMVectors (vtable.cpp), on the 1 KB
// boundary VTOR needs.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/scb.h"
#include "platform/interrupt.h"
#include "platform/vtable.h"

void IntRegister(std::uint32_t interrupt, void (*handler)()) {
    if (interrupt >= kVectorCount) return;
    const auto ram = reinterpret_cast<std::uintptr_t>(g_pfnRAMVectors);
    const std::uint32_t inUse = reg::read(VTOR);
    if (inUse != ram) {
        const auto* table = reinterpret_cast<const volatile std::uint32_t*>(inUse);
        for (unsigned n = 0; n < kVectorCount; ++n) g_pfnRAMVectors[n] = table[n];
        reg::write(VTOR, ram);
    }
    g_pfnRAMVectors[interrupt] = reinterpret_cast<std::uintptr_t>(handler);
}
