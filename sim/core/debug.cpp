// The core as a debugger sees it: breakpoints, watchpoints, single steps, the fault catch, and
// registers and memory reached without running an instruction.
//
// A breakpoint marks the decoded instruction at its address; while any is set the run uses the
// checked loop, which halts before a marked instruction. Watchpoints are one set of ranges
// (watch_ranges.h): while one watches reads every load goes the slow way and is looked up there,
// while one watches writes every store does; a hit halts the core once the instruction has
// completed.
#include <algorithm>

#include "board/regs/bitband.h"
#include "sim/board/board.h"
#include "sim/core/core.h"
#include "sim/core/fp_math.h"

namespace sim {

bool Core::breakpointAt(std::uint32_t address) const {
    return std::binary_search(breakpoints.begin(), breakpoints.end(), address);
}

void Core::checkWatch(std::uint32_t address, unsigned size, Emulator::Access access) {
    if (!running || debugStop) return;
    if (const WatchRanges::Range* range = watchpoints.find(address, size, access)) {
        debugStop = Emulator::DebugStop{Emulator::DebugStop::Kind::Watchpoint, std::max(address, range->address),
                                        range->access};
        stopSoon();
    }
}

void Core::noteStepDone() {
    if (!stepping || debugStop) return;
    if (executed == stepExecuted && exceptionsTaken == stepExceptions) return;
    stepping = false;
    debugStop = Emulator::DebugStop{Emulator::DebugStop::Kind::Step, pc};
}

void Emulator::setBreakpoint(std::uint32_t address, bool present) {
    auto& points = impl_->breakpoints;
    address &= ~1u;
    const auto at = std::lower_bound(points.begin(), points.end(), address);
    const bool there = at != points.end() && *at == address;
    if (present && !there) points.insert(at, address);
    if (!present && there) points.erase(at);
    impl_->forgetCode(address, 2);  // decoded again with or without its mark
}

void Emulator::setWatchpoint(std::uint32_t address, std::uint32_t length, Access access, bool present) {
    Core& core = *impl_;
    const WatchRanges::Range range{address, length, access};
    if (length == 0 || !(present ? core.watchpoints.insert(range) : core.watchpoints.erase(range))) return;
    core.watchLoads = core.watchpoints.watches(Access::Read);
    core.plainLoadSpan = core.watchLoads ? 0 : Core::kSramSize;
    core.watchStores = core.watchpoints.watches(Access::Write);
    core.updateStoreHooks();
}

void Emulator::setFaultCatch(bool on) { impl_->faultCatch = on; }

void Emulator::requestDebugStop() {
    if (!impl_->debugStop) impl_->debugStop = DebugStop{DebugStop::Kind::Interrupted, pc()};
    impl_->stopSoon();
}

const std::optional<Emulator::DebugStop>& Emulator::debugStop() const { return impl_->debugStop; }

void Emulator::resumeFromDebug(bool step) {
    Core& core = *impl_;
    core.debugStop.reset();
    core.stepping = step;
    core.stepExecuted = core.executed;
    core.stepExceptions = core.exceptionsTaken;
    core.breakpointSkip = std::pair{pc(), core.executed};
    if (core.caughtFault) {
        // The step, if any, ends with the entry: it halts at the handler's first instruction.
        const Core::CaughtFault f = *core.caughtFault;
        core.caughtFault.reset();
        core.deliverFault(f.cause, f.pc, f.handler, f.priority);
    }
}

std::uint64_t Emulator::fpDouble(unsigned n) const {
    return impl_->s[2 * n] | (std::uint64_t{impl_->s[2 * n + 1]} << 32);
}

void Emulator::setFpDouble(unsigned n, std::uint64_t value) {
    impl_->s[2 * n] = static_cast<std::uint32_t>(value);
    impl_->s[2 * n + 1] = static_cast<std::uint32_t>(value >> 32);
}

std::uint32_t Emulator::fpscr() const { return impl_->fpscr; }
void Emulator::setFpscr(std::uint32_t value) { impl_->fpscr = value & fp::kFpscrMask; }

std::size_t Emulator::debugRead(std::uint32_t address, std::span<std::uint8_t> bytes) const {
    const Core& core = *impl_;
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
    Core& core = *impl_;
    std::size_t n = 0;
    bool flashWritten = false;
    while (n < bytes.size()) {
        const std::uint32_t at = address + static_cast<std::uint32_t>(n);
        if (at < address) break;
        if (at - kFlashBase < kFlashSize) {
            core.flash[at - kFlashBase] = bytes[n++];
            flashWritten = true;
        } else if (at - kSramBase < kSramSize) {
            core.sram[at - kSramBase] = bytes[n++];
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
    // SRAM code is checked against its halfwords at every fetch; flash code is decoded again.
    if (flashWritten) core.forgetCode(address, static_cast<std::uint32_t>(n));
    return n;
}

}  // namespace sim
