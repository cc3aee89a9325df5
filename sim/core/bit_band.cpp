// The bit-band aliases of SRAM (0x22000000) and of the first megabyte of peripherals
// (0x42000000), and the internal ROM region. An alias word access is a read-modify-write of one
// bit of its target word: bit 0 of the value written sets or clears it, a read gives it in bit 0.
#include <cstdio>
#include <cstring>

#include "board/regs/bitband.h"
#include "board/regs/memory_map.h"
#include "board/regs/scb.h"
#include "sim/board/board.h"
#include "sim/core/core_state.h"

namespace sim {

namespace {

constexpr std::uint32_t kBitsPerWord = 32;
constexpr std::uint32_t kAliasBytesPerByte = 32;  // eight bits, one alias word each

struct Target {
    std::uint32_t word;  // address of the target word
    std::uint32_t bit;   // bit within it
};

Target targetOf(std::uint32_t base, std::uint64_t aliasOffset) {
    const auto byte = static_cast<std::uint32_t>(aliasOffset / kAliasBytesPerByte);
    const auto bit = static_cast<std::uint32_t>((aliasOffset / 4) % 8);
    return {base + (byte & ~3u), 8 * (byte & 3) + bit};
}

std::uint64_t readSramBit(uc_engine*, std::uint64_t offset, unsigned, void* user) {
    auto& core = *static_cast<Emulator::Impl*>(user);
    const Target t = targetOf(0, offset);
    std::uint32_t word;
    std::memcpy(&word, core.sram + t.word, 4);
    return (word >> t.bit) & 1;
}

void writeSramBit(uc_engine*, std::uint64_t offset, unsigned, std::uint64_t value, void* user) {
    auto& core = *static_cast<Emulator::Impl*>(user);
    const Target t = targetOf(0, offset);
    std::uint32_t word;
    std::memcpy(&word, core.sram + t.word, 4);
    const std::uint32_t written = (word & ~(1u << t.bit)) | (static_cast<std::uint32_t>(value & 1) << t.bit);
    core.noteSramStore(SRAM_BASE + t.word, sizeof written, written);
    std::memcpy(core.sram + t.word, &written, 4);
    core.noteStore(SRAM_BASE + t.word);
}

// Peripheral targets go through the bus as the register layer's accesses do: a target no model
// serves, or one whose clock is off, is reported there and faults. Idle skipping takes each as a
// change: the bus does not ask the model to vouch for it.
std::uint64_t readPeripheralBit(uc_engine*, std::uint64_t offset, unsigned, void* user) {
    auto& core = *static_cast<Emulator::Impl*>(user);
    const Target t = targetOf(PERIPHERAL_BASE, offset);
    try {
        ++core.peripheralAccesses;
        ++core.changes;
        core.syncClock();
        const std::uint32_t word = core.board.bus.read(t.word);
        core.clampBudgetToNextEvent();
        return (word >> t.bit) & 1;
    } catch (...) {
        core.fail(std::current_exception());
        return 0;
    }
}

void writePeripheralBit(uc_engine*, std::uint64_t offset, unsigned, std::uint64_t value, void* user) {
    auto& core = *static_cast<Emulator::Impl*>(user);
    const Target t = targetOf(PERIPHERAL_BASE, offset);
    try {
        ++core.peripheralAccesses;
        ++core.changes;
        core.syncClock();
        const std::size_t faults = core.board.bus.faults().size();
        const std::uint32_t word = core.board.bus.read(t.word);
        if (core.board.bus.faults().size() != faults) return;  // the read faulted: no write
        core.board.bus.write(t.word, (word & ~(1u << t.bit)) | (static_cast<std::uint32_t>(value & 1) << t.bit));
        core.clampBudgetToNextEvent();
    } catch (...) {
        core.fail(std::current_exception());
    }
}

bool onRomWrite(uc_engine*, uc_mem_type, std::uint64_t address, int, std::int64_t value, void* user) {
    auto& core = *static_cast<Emulator::Impl*>(user);
    char text[96];
    std::snprintf(text, sizeof text, "write of 0x%08X to ROM at 0x%08X", static_cast<std::uint32_t>(value),
                  static_cast<std::uint32_t>(address));
    core.pendingFault = FaultCause{text, CFSR_PRECISERR, static_cast<std::uint32_t>(address)};
    return false;
}

}  // namespace

void Emulator::Impl::mapAliases() {
    check(uc_mmio_map(uc, SRAM_BITBAND_BASE, kSramSize * kBitsPerWord, readSramBit, this, writeSramBit, this),
          "mapping the SRAM bit-band alias");
    check(uc_mmio_map(uc, PERIPHERAL_BITBAND_BASE, PERIPHERAL_BITBAND_SPAN * kBitsPerWord, readPeripheralBit, this,
                      writePeripheralBit, this),
          "mapping the peripheral bit-band alias");
    check(uc_mem_map(uc, ROM_BASE, ROM_SIZE, UC_PROT_READ | UC_PROT_EXEC), "mapping the ROM");
    uc_hook hook;
    check(uc_hook_add(uc, &hook, UC_HOOK_MEM_WRITE_PROT, reinterpret_cast<void*>(onRomWrite), this, ROM_BASE,
                      ROM_BASE + ROM_SIZE - 1),
          "hooking ROM writes");
}

}  // namespace sim
