// Counted loops: three loops that firmware spends its time in have the passes they would make
// before the chunk ends counted at once, with their effect applied, instead of run:
// - the busy-wait loop ADDS Rc, #step; CMP Rc, Rl or #limit; B<cond> back (the counter in a register);
// - the delay loop SUBS Rc, #step; BNE back (SysCtlDelay);
// - the counter loop LDR Rt, [address]; ADDS Rt, #step; STR Rt, [the same address]; B back (a
//   thread counting in SRAM for ever).
// A pass of each costs the same cycles every time (its instructions' cycles from the cycle
// model), so instruction count, time, registers and memory come out as if every pass had run.
// The pass that leaves the loop, and the one that ends the chunk, always run. Loops are counted
// only in flash and only while nothing needs to see each instruction or access (a debugger's
// breakpoints, steps or watchpoints, idle skipping's closer look).
#include <cstdint>
#include <optional>

#include "sim/core/core.h"
#include "sim/core/decoder.h"
#include "sim/time/cycle_model.h"

namespace sim {

namespace {

// Encodings of the loops' instructions.
constexpr std::uint16_t kAddsImmMask = 0xF800, kAddsImm = 0x3000;                     // ADDS Rdn, #imm8
constexpr std::uint16_t kSubsImm = 0x3800;                                            // SUBS Rdn, #imm8
constexpr std::uint16_t kCmpImmMask = 0xF800, kCmpImm = 0x2800;                       // CMP Rn, #imm8
constexpr std::uint16_t kCmpRegMask = 0xFFC0, kCmpReg = 0x4280;                       // CMP Rn, Rm
constexpr std::uint16_t kBranchMask = 0xF000, kBranch = 0xD000;                       // B<cond> label
constexpr std::uint16_t kLdrImm5Mask = 0xF800, kLdrImm5 = 0x6800, kStrImm5 = 0x6000;  // [Rn, #imm5 * 4]
constexpr std::uint16_t kWideMemMask = 0xFFF0;
constexpr std::uint16_t kLdrReg = 0xF850, kStrReg = 0xF840;      // [Rn, Rm, LSL #s]
constexpr std::uint16_t kLdrImm12 = 0xF8D0, kStrImm12 = 0xF8C0;  // [Rn, #imm12]
constexpr std::uint16_t kRegOffsetFixed = 0x0FC0;
constexpr std::uint16_t kBranchAlwaysMask = 0xF800, kBranchAlways = 0xE000;  // B label, 11-bit offset
constexpr unsigned kHighestGeneralRegister = 12;
constexpr unsigned kNe = 0x1, kCc = 0x3, kLs = 0x9, kLt = 0xB, kLe = 0xD;

struct CountingLoop {
    unsigned counter;
    std::optional<unsigned> limitRegister;
    std::uint32_t limit;
    std::uint32_t step;
    unsigned condition;
};

struct DelayLoop {
    unsigned counter;
    std::uint32_t step;
};

struct CounterLoop {
    unsigned base;
    std::optional<unsigned> index;
    unsigned shift;
    std::uint32_t offset;
    std::uint32_t step;
    std::uint32_t bytes;  // from the LDR to the end of the branch back
};

std::int32_t branchOffset8(std::uint16_t branch) { return static_cast<std::int8_t>(branch & 0xFF) * 2; }

std::optional<CountingLoop> countingLoopAt(const Core& core, std::uint32_t address) {
    const std::uint16_t adds = core.fetchHalf(address), cmp = core.fetchHalf(address + 2);
    const std::uint16_t branch = core.fetchHalf(address + 4);
    if ((adds & kAddsImmMask) != kAddsImm || (adds & 0xFF) == 0 || (branch & kBranchMask) != kBranch) return {};
    const unsigned counter = (adds >> 8) & 7;
    CountingLoop loop{counter, std::nullopt, 0, adds & 0xFFu, (branch >> 8) & 0xFu};
    if ((cmp & kCmpImmMask) == kCmpImm && ((cmp >> 8) & 7) == counter) {
        loop.limit = cmp & 0xFFu;
    } else if ((cmp & kCmpRegMask) == kCmpReg && (cmp & 7) == counter && ((cmp >> 3) & 7) != counter) {
        loop.limitRegister = (cmp >> 3) & 7;
    } else {
        return {};
    }
    const unsigned c = loop.condition;
    const bool known = c == kNe || c == kCc || c == kLs || c == kLt || c == kLe;
    if (static_cast<std::int64_t>(address) + 4 + 4 + branchOffset8(branch) != address || !known) return {};
    return loop;
}

std::optional<DelayLoop> delayLoopAt(const Core& core, std::uint32_t address) {
    const std::uint16_t subs = core.fetchHalf(address), branch = core.fetchHalf(address + 2);
    if ((subs & kAddsImmMask) != kSubsImm || (subs & 0xFF) == 0) return {};
    if ((branch & 0xFF00) != (kBranch | (kNe << 8))) return {};
    if (static_cast<std::int64_t>(address) + 2 + 4 + branchOffset8(branch) != address) return {};
    return DelayLoop{(subs >> 8) & 7u, subs & 0xFFu};
}

std::optional<CounterLoop> counterLoopAt(const Core& core, std::uint32_t address) {
    const std::uint16_t first = core.fetchHalf(address);
    CounterLoop loop{};
    unsigned value = 0;
    unsigned base = 0;
    std::uint32_t at = address;
    if ((first & kLdrImm5Mask) == kLdrImm5) {
        value = first & 7;
        base = (first >> 3) & 7;
        loop.offset = ((first >> 6) & 0x1F) * 4;
        if (core.fetchHalf(address + 4) != (kStrImm5 | (first & ~kLdrImm5Mask))) return {};
        at += 2;
    } else if ((first & kWideMemMask) == kLdrReg || (first & kWideMemMask) == kLdrImm12) {
        const std::uint16_t second = core.fetchHalf(address + 2);
        const bool indexed = (first & kWideMemMask) == kLdrReg;
        if (indexed && (second & kRegOffsetFixed) != 0) return {};
        value = second >> 12;
        base = first & 0xF;
        if (indexed) {
            const unsigned index = second & 0xF;
            if (index > kHighestGeneralRegister || index == value) return {};
            loop.index = index;
            loop.shift = (second >> 4) & 3;
        } else {
            loop.offset = second & 0xFFF;
        }
        const std::uint16_t store = indexed ? kStrReg : kStrImm12;
        if (core.fetchHalf(address + 6) != (store | base) || core.fetchHalf(address + 8) != second) return {};
        at += 4;
    } else {
        return {};
    }
    if (value > 7 || base > kHighestGeneralRegister || base == value) return {};
    const std::uint16_t adds = core.fetchHalf(at);
    if ((adds & kAddsImmMask) != kAddsImm || ((adds >> 8) & 7) != value || (adds & 0xFF) == 0) return {};
    const std::uint32_t branchAt = at + 2 + (at - address);  // after a store as long as the load
    const std::uint16_t branch = core.fetchHalf(branchAt);
    if ((branch & kBranchAlwaysMask) != kBranchAlways) return {};
    const std::int32_t offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(branch & 0x7FF) << 21) >> 20;
    if (static_cast<std::int64_t>(branchAt) + 4 + offset != address) return {};
    loop.base = base;
    loop.step = adds & 0xFFu;
    loop.bytes = branchAt + 2 - address;
    return loop;
}

// Passes of a counting loop up to and including the one that leaves it (0: not known).
std::uint64_t passesToExit(const CountingLoop& loop, std::uint32_t counter, std::uint32_t limit) {
    const auto step = static_cast<std::int64_t>(loop.step);
    if (loop.condition == kNe) {
        if (step != 1) return 0;
        const std::uint32_t passes = limit - counter;
        return passes == 0 ? std::uint64_t{1} << 32 : passes;
    }
    // The loop goes on while the counter stays at or below `bound`.
    const bool isSigned = loop.condition != kCc && loop.condition != kLs;
    const std::int64_t start = isSigned ? static_cast<std::int32_t>(counter) : std::int64_t{counter};
    const std::int64_t last = isSigned ? static_cast<std::int32_t>(limit) : std::int64_t{limit};
    const std::int64_t bound = (loop.condition == kCc || loop.condition == kLt) ? last - 1 : last;
    const std::int64_t top = isSigned ? INT32_MAX : UINT32_MAX;
    if (start + step > bound) return 1;
    const std::int64_t passes = (bound - start) / step + 1;
    return start + passes * step > top ? 0 : static_cast<std::uint64_t>(passes);
}

// Bytes of the busy-wait loop (ADDS, CMP, B<cond>) and of the delay loop (SUBS, BNE).
constexpr std::uint32_t kCountingLoopBytes = 6, kDelayLoopBytes = 4;

// Cycles of one pass that ends with the branch back taken.
constexpr std::uint64_t kCountingPassCycles = 2 * cycles::kDataProcessing + cycles::kBranchTaken;
constexpr std::uint64_t kDelayPassCycles = cycles::kDataProcessing + cycles::kBranchTaken;
constexpr std::uint64_t kCounterPassCycles = 2 * cycles::kLoadStore + cycles::kDataProcessing + cycles::kBranchTaken;

}  // namespace

bool Core::countedLoopAt(std::uint32_t address) const {
    if (address >= kFlashSize) return false;
    return countingLoopAt(*this, address) || delayLoopAt(*this, address) || counterLoopAt(*this, address);
}

std::uint32_t Core::runCountedLoop(const Instruction& in) {
    // Passes that fit before the chunk ends, from the start of this pass.
    const std::uint64_t start = cycles - in.cycles;
    const std::uint64_t room = limit > start ? limit - start : 0;
    std::uint64_t passes = 0, instructions = 0, passCycles = 0;
    std::uint32_t bytes = 0;
    const bool allowed =
        loopCounting && !checked && !debugNeedsEveryAccess() && idle.stage == IdleProbe::Stage::Watching;
    if (allowed) {
        if (const auto loop = countingLoopAt(*this, pc)) {
            passCycles = kCountingPassCycles;
            instructions = 3;
            bytes = kCountingLoopBytes;
            const std::uint64_t fit = room / passCycles;
            const std::uint32_t limitValue = loop->limitRegister ? r[*loop->limitRegister] : loop->limit;
            const std::uint64_t exit = passesToExit(*loop, r[loop->counter], limitValue);
            if (exit >= 2 && fit >= 2) {
                passes = std::min(exit - 1, fit - 1);
                r[loop->counter] += static_cast<std::uint32_t>(passes * loop->step);
            }
        } else if (const auto delay = delayLoopAt(*this, pc)) {
            passCycles = kDelayPassCycles;
            instructions = 2;
            bytes = kDelayLoopBytes;
            const std::uint64_t fit = room / passCycles;
            const std::uint32_t value = r[delay->counter];
            // SUBS reaches 0 after value / step passes, if step divides it.
            if (value != 0 && value % delay->step == 0 && fit >= 2) {
                const std::uint64_t exit = value / delay->step;
                if (exit >= 2) {
                    passes = std::min(exit - 1, fit - 1);
                    r[delay->counter] -= static_cast<std::uint32_t>(passes * delay->step);
                }
            }
        } else if (const auto counter = counterLoopAt(*this, pc); counter && loadStoreEnd != start) {
            // A pass whose LDR pipelines with a load or store before the loop is a cycle shorter
            // than the others: it runs (the condition above), and the passes after it are counted.
            passCycles = kCounterPassCycles;
            instructions = 4;
            bytes = counter->bytes;
            const std::uint64_t fit = room / passCycles;
            const std::uint32_t word =
                r[counter->base] + (counter->index ? r[*counter->index] << counter->shift : 0) + counter->offset;
            if (word % 4 == 0 && inSram(word, 4) && fit >= 2) {
                passes = fit - 1;
                std::uint32_t value = readLittle<4>(sram + (word - kSramBase));
                value += static_cast<std::uint32_t>(passes * counter->step);
                ++stores;
                if ((word - kSramBase) - storeHookLow < storeHookSpan) noteSramStore(word, 4, value);
                writeLittle<4>(sram + (word - kSramBase), value);
            }
        }
    }
    executed += passes * instructions;
    counted += passes * instructions;
    cycles += passes * passCycles;
    if (passes != 0)
        deferTrace({.kind = ExecutionEvent::Kind::Loop,
                    .start = pc,
                    .end = pc + bytes,
                    .instructions = instructions,
                    .cycles = passCycles,
                    .times = passes});
    // Then the pass from here, as decoded.
    Instruction head;
    decode(head, pc, fetchHalf(pc), fetchHalf(pc + 2));
    return head.run(*this, head);
}

}  // namespace sim
