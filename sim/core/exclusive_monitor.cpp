// The local exclusive monitor that LDREX sets and STREX needs: exception entry and return clear
// it, so that a STREX after an exception fails (returns 1), as on the chip.
//
// Unicorn 2.0.1 has no call for it, and keeps the monitor across the core's exception entry and
// return, which it does not see. Its CLREX clears it (measured), so the core runs one on a page
// of its own, mapped for that run only, with an exit address right after it; the code and block
// hooks do not cover that page. A run costs a translation, so it is made only once a block with
// an exclusive load has run since the last clear.
#include "sim/core/core_state.h"

namespace sim {

namespace {

constexpr std::uint16_t kClrex[] = {0xF3BF, 0x8F2F};
constexpr std::uint32_t kUnicornPage = 0x400;

}  // namespace

void Emulator::Impl::clearExclusiveMonitor() {
    if (!monitorMayBeSet) return;
    monitorMayBeSet = false;
    stateToPrecise();
    const std::uint32_t pc = read(UC_ARM_REG_PC);
    check(uc_mem_map(uc, kScratchPage, kUnicornPage, UC_PROT_READ | UC_PROT_EXEC), "mapping the scratch page");
    check(uc_mem_write(uc, kScratchPage, kClrex, sizeof kClrex), "writing the scratch page");
    const uc_err result = uc_emu_start(uc, kScratchPage | 1u, kScratchPage + sizeof kClrex, 0, 0);
    check(uc_mem_unmap(uc, kScratchPage, kUnicornPage), "unmapping the scratch page");
    check(result, "clearing the exclusive monitor");
    write(UC_ARM_REG_PC, pc | 1u);
}

}  // namespace sim
