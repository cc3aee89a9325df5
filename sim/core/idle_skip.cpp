// Idle skipping: a firmware loop that polls peripheral registers which cannot change before the
// next clock event, and changes nothing itself, has its remaining iterations up to that event
// counted instead of executed.
// The instruction count, the simulated time and every register come out exactly as if they had
// run; only the host time is saved. See IdleProbe for when a loop qualifies.
#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>

#include "sim/board/board.h"
#include "sim/core/core.h"

namespace sim {

namespace {

static_assert(std::endian::native == std::endian::little, "a store's value is compared with SRAM in host byte order");

// The fingerprint of a period: a polynomial hash of its accesses' codes, in order.
constexpr std::uint64_t kFingerprintMultiplier = 0x100000001B3ull;

std::uint64_t accessCode(std::uint32_t address, std::uint32_t value, bool write) {
    // splitmix64's finaliser over the access, so that nearby addresses and values spread.
    std::uint64_t z = ((std::uint64_t{address} << 32) | value) + (write ? 0x9E3779B97F4A7C15ull : 0);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

std::vector<std::uint32_t> Core::loopState() const {
    std::vector<std::uint32_t> state(r.begin(), r.begin() + kPc);
    for (const std::uint32_t value : {otherSp, xpsr(), control, std::uint32_t{primask}, std::uint32_t{basepri},
                                      std::uint32_t{faultmask}, fpscr, pc})
        state.push_back(value);
    state.insert(state.end(), s.begin(), s.end());
    return state;
}

void Core::keepOverwritten(std::uint32_t address, unsigned size, std::uint32_t value) {
    IdleProbe& p = idle;
    // The store has not landed yet: a store of the bytes already there changes nothing.
    const std::uint32_t offset = address - kSramBase;
    const auto bytes = std::min<std::uint32_t>({size, sizeof value, kSramSize - offset});
    if (std::memcmp(sram + offset, &value, bytes) == 0) return;
    for (std::uint32_t word = offset & ~3u; word < offset + bytes; word += 4) {
        if (p.overwritten.size() == IdleProbe::kMaxOverwritten) {
            p.overflowed = true;
            return;
        }
        std::uint32_t old;
        std::memcpy(&old, sram + word, 4);
        p.overwritten.push_back({word, old});
    }
}

bool Core::sramAsAtSnapshot() {
    IdleProbe& p = idle;
    if (p.overflowed) return false;
    // Undo the stores newest first to see the words as they were, compare, and redo them.
    std::vector<std::uint32_t> now(p.overwritten.size());
    for (std::size_t i = 0; i < now.size(); ++i) std::memcpy(&now[i], sram + p.overwritten[i].offset, 4);
    for (auto w = p.overwritten.rbegin(); w != p.overwritten.rend(); ++w) std::memcpy(sram + w->offset, &w->word, 4);
    bool same = true;
    for (std::size_t i = 0; i < now.size(); ++i)
        same = same && std::memcmp(&now[i], sram + p.overwritten[i].offset, 4) == 0;
    for (std::size_t i = 0; i < now.size(); ++i) std::memcpy(sram + p.overwritten[i].offset, &now[i], 4);
    return same;
}

IdleProbe::Anchor& Core::anchorFor(std::uint32_t address, bool write) {
    auto& anchors = idle.anchors;
    for (IdleProbe::Anchor& a : anchors)
        if (a.used && a.pc == pc && a.address == address && a.write == write) return a;
    // A new site takes a free place, else the stalest, else the one with the fewest hits, the
    // latest among them: a loop with more sites than places keeps most of them rather than
    // replacing each before it comes round again. The anchor under a closer look keeps its place.
    const auto rank = [this](const IdleProbe::Anchor& a) {
        const bool fresh = executed - a.at < IdleProbe::kStaleInstructions;
        return std::tuple(a.used, fresh, fresh ? a.hits : 0u, fresh ? ~a.at : a.at);
    };
    IdleProbe::Anchor* place = nullptr;
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        if (idle.stage != IdleProbe::Stage::Watching && i == idle.anchor) continue;
        if (!place || rank(anchors[i]) < rank(*place)) place = &anchors[i];
    }
    *place = IdleProbe::Anchor{};
    place->pc = pc;
    place->address = address;
    place->write = write;
    place->used = true;
    return *place;
}

void Core::noteModelAccess(std::uint32_t address, std::uint32_t value, bool write, bool changesNothing) {
    // A watchpoint or a step must see every pass of the loop. A breakpoint needs nothing: a loop
    // that passes one halts in its first pass, before it could qualify.
    if (!idleProbing()) return;
    if (!changesNothing) ++changes;
    IdleProbe& p = idle;
    const std::uint64_t code = accessCode(address, value, write);
    for (IdleProbe::Anchor& a : p.anchors) a.running = a.running * kFingerprintMultiplier + code;
    IdleProbe::Anchor& a = anchorFor(address, write);
    // The instruction making the access counts among those executed.
    const std::uint64_t now = executed + 1;
    const std::uint64_t period = now - a.at;
    const std::uint64_t periodCycles = cycles - a.cycles;
    const std::uint64_t accesses = peripheralAccesses - a.accesses;
    const bool same = a.hits > 0 && value == a.value && period == a.period && periodCycles == a.periodCycles &&
                      accesses == a.perPeriod && a.running == a.fingerprint && changes == a.changes;
    a.repeats = same ? a.repeats + 1 : 0;
    a.hits = std::min(a.hits + 1, IdleProbe::kRepeats);
    a.value = value;
    a.at = now;
    a.cycles = cycles;
    a.changes = changes;
    a.accesses = peripheralAccesses;
    a.period = period;
    a.periodCycles = periodCycles;
    a.perPeriod = accesses;
    a.fingerprint = a.running;
    a.running = 0;
    if (p.stage == IdleProbe::Stage::Watching && a.repeats >= IdleProbe::kRepeats
                                                                  << std::min(p.failures, IdleProbe::kMaxBackoff)) {
        p.stage = IdleProbe::Stage::Snapshot;
        p.anchor = static_cast<std::size_t>(&a - p.anchors.data());
        if (!checked) limit = cycles;  // on in the checked loop, which probes after each instruction
    }
}

void Core::probeIdle() {
    IdleProbe& p = idle;
    IdleProbe::Anchor& a = p.anchors[p.anchor];
    if (p.stage == IdleProbe::Stage::Snapshot) {
        p.pc = pc;
        p.period = a.period;
        p.periodCycles = a.periodCycles;
        p.snapshotAt = executed;
        p.snapshotCycles = cycles;
        p.snapshotChanges = changes;
        p.snapshotRepeats = a.repeats;
        p.registers = loopState();
        p.overwritten.clear();
        p.overflowed = false;
        p.stage = IdleProbe::Stage::Confirm;
        updateStoreHooks();
        return;
    }
    if (executed < p.snapshotAt + p.period) return;  // one period after the snapshot
    p.stage = IdleProbe::Stage::Watching;
    updateStoreHooks();
    // The anchor's access that ended the period matched the period before, no model access
    // since the snapshot changed anything, and registers and SRAM are as they were.
    const bool idleLoop = executed == p.snapshotAt + p.period && cycles == p.snapshotCycles + p.periodCycles &&
                          pc == p.pc && a.at == executed && a.repeats == p.snapshotRepeats + 1 &&
                          changes == p.snapshotChanges && loopState() == p.registers && sramAsAtSnapshot();
    if (!idleLoop) {
        ++p.failures;
        a.repeats = 0;
        return;
    }
    p.failures = 0;
    // Whole periods that end at least one period before the chunk ends (the next clock event
    // or the run's target), so the accesses they stand for all come before that event.
    const std::uint64_t end = stopAsked ? cycles : chunkEnd;
    if (p.periodCycles == 0 || end < cycles + 2 * p.periodCycles) return;
    const std::uint64_t periods = (end - cycles) / p.periodCycles - 1;
    const std::uint64_t instructions = periods * p.period;
    const std::uint64_t skippedCycles = periods * p.periodCycles;
    // The instruction just run may be a load or store that the next one pipelines with.
    if (loadStoreEnd == cycles) loadStoreEnd += skippedCycles;
    executed += instructions;
    cycles += skippedCycles;
    skipped += instructions;
    if (observer) {
        // The period just run, from pc back to pc, repeats: told right after the block up to here.
        deferTrace({.kind = ExecutionEvent::Kind::Repeat,
                    .start = pc,
                    .instructions = p.period,
                    .cycles = p.periodCycles,
                    .times = periods});
        cutTrace();
    }
    // Every site of the loop was last accessed that much later.
    for (IdleProbe::Anchor& site : p.anchors) {
        site.at += instructions;
        site.cycles += skippedCycles;
    }
}

}  // namespace sim
