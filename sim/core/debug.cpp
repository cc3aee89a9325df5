// The core as a debugger sees it: breakpoints, watchpoints, single steps, the fault catch, and
// registers and memory reached without running an instruction.
//
// Breakpoints are checked a block at a time: a block holding one runs on the precise engine with
// each of its instructions looked at, every other block runs as it would without a debugger.
// Watchpoints are one set of ranges that one Unicorn memory hook of each kind (reads, writes)
// consults on the precise engine; the hook covers the whole address space, so that setting or
// removing a watchpoint touches neither hooks nor translations except when the first of its
// kind comes or the last goes, which drops the translations of code. Unicorn 2.0.1 calls the hooks for flash, SRAM,
// peripheral page images and MMIO pages alike, before the access, so the core halts once the instruction has completed.
// The fast engine has no such hooks: it stays unused while a watchpoint on reads is set, and gives a block that stores
// into a write watchpoint's range to the precise engine (it never reaches peripherals or flash itself).
#include <algorithm>
#include <utility>

#include "board/regs/bitband.h"
#include "sim/board/board.h"
#include "sim/core/core_state.h"

namespace sim {

namespace {

void onWatchedAccess(uc_engine*, uc_mem_type type, std::uint64_t address, int size, std::int64_t, void* user) {
    const bool write = type == UC_MEM_WRITE;
    static_cast<Emulator::Impl*>(user)->watchpointHit(static_cast<std::uint32_t>(address), static_cast<unsigned>(size),
                                                      write ? Emulator::Access::Write : Emulator::Access::Read);
}

}  // namespace

bool Emulator::Impl::breakpointSearch(std::uint32_t address, std::uint32_t size) const {
    const auto first = std::lower_bound(breakpoints.begin(), breakpoints.end(), address);
    return first != breakpoints.end() && *first - address < size;
}

bool Emulator::Impl::breakpointAt(std::uint32_t address) {
    if (!std::binary_search(breakpoints.begin(), breakpoints.end(), address)) return false;
    if (breakpointSkip && breakpointSkip->first == address && breakpointSkip->second == executed) return false;
    debugStop = DebugStop{DebugStop::Kind::Breakpoint, address};
    return true;
}

void Emulator::Impl::hookAccesses(std::optional<uc_hook>& hook, int type, bool wanted) {
    if (wanted == hook.has_value()) return;
    if (wanted) {
        // A begin above the end: every address.
        uc_hook added;
        check(uc_hook_add(uc, &added, type, reinterpret_cast<void*>(onWatchedAccess), this, 1, 0),
              "hooking watched accesses");
        hook = added;
    } else {
        check(uc_hook_del(uc, *hook), "removing the watched accesses' hook");
        hook.reset();
    }
    // Translations made without the hook would not call it, nor those made with it keep calling
    // it: Unicorn retranslates the code they are dropped for. Code runs only from flash, SRAM and
    // the ROM region, so only their translations go, not the whole cache (whose flush takes
    // milliseconds).
    for (const auto& [base, size] : {std::pair{kFlashBase, kFlashSize}, std::pair{kSramBase, kSramSize},
                                     std::pair<std::uint32_t, std::uint32_t>{ROM_BASE, ROM_SIZE}})
        check(uc_ctl_remove_cache(uc, base, std::uint64_t{base} + size), "dropping translations");
}

void Emulator::Impl::watchpointHit(std::uint32_t address, unsigned size, Access access) {
    if (!running || debugStop) return;
    if (const WatchRanges::Range* w = watched(address, size, access)) {
        debugStop = DebugStop{DebugStop::Kind::Watchpoint, std::max(address, w->address), w->access};
        stopSoon();
    }
}

void Emulator::Impl::noteStepDone() {
    if (!stepping || debugStop) return;
    if (executed == stepExecuted && exceptionsTaken == stepExceptions) return;
    stepping = false;
    debugStop = DebugStop{DebugStop::Kind::Step, read(UC_ARM_REG_PC)};
}

void Emulator::setBreakpoint(std::uint32_t address, bool present) {
    auto& points = impl_->breakpoints;
    address &= ~1u;
    const auto at = std::lower_bound(points.begin(), points.end(), address);
    const bool there = at != points.end() && *at == address;
    if (present && !there) points.insert(at, address);
    if (!present && there) points.erase(at);
}

void Emulator::setWatchpoint(std::uint32_t address, std::uint32_t length, Access access, bool present) {
    Impl& core = *impl_;
    const WatchRanges::Range range{address, length, access};
    if (length == 0 || !(present ? core.watchpoints.insert(range) : core.watchpoints.erase(range))) return;
    core.watchesReads = core.watchpoints.watches(Access::Read);
    core.hookAccesses(core.readHook, UC_HOOK_MEM_READ, core.watchesReads);
    core.hookAccesses(core.writeHook, UC_HOOK_MEM_WRITE, core.watchpoints.watches(Access::Write));
}

void Emulator::setFaultCatch(bool on) { impl_->faultCatch = on; }

void Emulator::requestDebugStop() {
    if (!impl_->debugStop) impl_->debugStop = DebugStop{DebugStop::Kind::Interrupted, pc()};
    impl_->stopSoon();
}

const std::optional<Emulator::DebugStop>& Emulator::debugStop() const { return impl_->debugStop; }

void Emulator::resumeFromDebug(bool step) {
    Impl& core = *impl_;
    core.debugStop.reset();
    core.stepping = step;
    core.stepExecuted = core.executed;
    core.stepExceptions = core.exceptionsTaken;
    core.breakpointSkip = std::pair{pc(), core.executed};
    if (core.caughtFault) {
        // The step, if any, ends with the entry: it halts at the handler's first instruction.
        const Impl::CaughtFault f = *core.caughtFault;
        core.caughtFault.reset();
        core.deliverFault(f.cause, f.pc, f.handler, f.priority);
    }
}

std::uint64_t Emulator::fpDouble(unsigned n) const {
    std::uint64_t value = 0;
    check(uc_reg_read(impl_->live, UC_ARM_REG_D0 + static_cast<int>(n), &value), "reading a register");
    return value;
}

void Emulator::setFpDouble(unsigned n, std::uint64_t value) {
    check(uc_reg_write(impl_->live, UC_ARM_REG_D0 + static_cast<int>(n), &value), "writing a register");
}

std::uint32_t Emulator::fpscr() const { return impl_->read(UC_ARM_REG_FPSCR); }
void Emulator::setFpscr(std::uint32_t value) { impl_->write(UC_ARM_REG_FPSCR, value); }

std::size_t Emulator::debugRead(std::uint32_t address, std::span<std::uint8_t> bytes) const {
    const Impl& core = *impl_;
    std::size_t n = 0;
    while (n < bytes.size()) {
        const std::uint32_t at = address + static_cast<std::uint32_t>(n);
        if (at < address) break;  // past the top of the address space
        if (at - kFlashBase < kFlashSize) {
            bytes[n++] = core.flash[at - kFlashBase];
        } else if (at - kSramBase < kSramSize) {
            bytes[n++] = core.sram[at - kSramBase];
        } else if (at - ROM_BASE < ROM_SIZE) {
            bytes[n++] = 0;
        } else {
            const Bus::Region* region = core.board.bus.find(at);
            if (!region || !region->isClocked()) break;
            const std::uint32_t offset = at - region->base;
            const std::optional<std::uint32_t> word = region->peripheral->peek(offset & ~3u);
            if (!word) break;
            // The rest of this word from the same peek.
            for (std::uint32_t lane = offset & 3; lane < 4 && n < bytes.size(); ++lane)
                bytes[n++] = static_cast<std::uint8_t>(*word >> (8 * lane));
        }
    }
    return n;
}

std::size_t Emulator::debugWrite(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    Impl& core = *impl_;
    std::size_t n = 0;
    bool code = false;  // flash or SRAM changed: translations of it must go
    while (n < bytes.size()) {
        const std::uint32_t at = address + static_cast<std::uint32_t>(n);
        if (at < address) break;
        if (at - kFlashBase < kFlashSize) {
            core.flash[at - kFlashBase] = bytes[n++];
            code = true;
        } else if (at - kSramBase < kSramSize) {
            core.sram[at - kSramBase] = bytes[n++];
            code = true;
        } else {
            const Bus::Region* region = core.board.bus.find(at);
            if (!region || !region->isClocked()) break;
            // A peripheral takes the bytes of one word as a store of those lanes.
            const std::uint32_t offset = at - region->base;
            std::uint32_t value = 0, lanes = 0;
            for (std::uint32_t lane = offset & 3; lane < 4 && n < bytes.size(); ++lane) {
                value |= std::uint32_t{bytes[n++]} << (8 * lane);
                lanes |= 0xFFu << (8 * lane);
            }
            if (lanes == 0xFFFFFFFFu)
                region->peripheral->write(offset & ~3u, value);
            else
                region->peripheral->writeLanes(offset & ~3u, value, lanes);
        }
    }
    if (code && n > 0) {
        const std::uint64_t end = std::uint64_t{address} + n;
        check(uc_ctl_remove_cache(core.uc, address, end), "dropping translations");
        check(uc_ctl_remove_cache(core.fast.uc, address, end), "dropping translations");
        // Block sizes and counts were learnt from the old code.
        std::fill(core.flashBlocks.begin(), core.flashBlocks.end(), Impl::BlockInfo{});
    }
    return n;
}

}  // namespace sim
