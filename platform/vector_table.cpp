// The driver library's handlers in the RAM vector table (vtable.cpp): the calls that move the
// vector table there and fill its slots. They reach memory as well as registers, so they exist
// in the chip's build only; the host build has a back end of IntRegister in sim_host.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/scb.h"
#include "platform/interrupt.h"
#include "platform/vtable.h"

extern "C" [[noreturn]] void IntDefaultHandler();

namespace {

std::uint32_t addressOf(void (*handler)()) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handler));
}

// VTOR to the RAM table, with the table the processor used until now copied there first.
void useRamTable() {
    const auto ram = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(g_pfnRAMVectors));
    const std::uint32_t current = reg::read(VTOR);
    if (current == ram) return;
    const auto* table = reinterpret_cast<const volatile std::uint32_t*>(static_cast<std::uintptr_t>(current));
    for (unsigned n = 0; n < kVectorCount; ++n) g_pfnRAMVectors[n] = table[n];
    reg::write(VTOR, ram);
}

}  // namespace

void IntRegister(std::uint32_t interrupt, void (*handler)()) {
    if (interrupt >= kVectorCount) return;
    useRamTable();
    g_pfnRAMVectors[interrupt] = addressOf(handler);
}

void IntUnregister(std::uint32_t interrupt) {
    if (interrupt >= kVectorCount) return;
    useRamTable();
    g_pfnRAMVectors[interrupt] = addressOf(IntDefaultHandler);
}
