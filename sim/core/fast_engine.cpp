// The fast engine: a second Unicorn instance over the same flash, SRAM and page images that
// counts instructions a translation block at a time instead of one by one, about twice as fast.
// It runs the stretches between clock events in which the core touches no peripheral model; the
// precise engine (the one with the code hook) runs everything else. Both keep their own
// translations, so switching costs only the copy of the CPU state. After a run the state stays
// with the fast engine (Impl::live), exception entry and return included, until the precise
// engine has to run: an exception whose handler and return run on the fast engine costs no copy
// back and forth in between.
//
// The fast engine cannot stop inside a block, so it leaves to the precise engine the block in
// which a stop must land (the next clock event, the run's target), blocks in SRAM, blocks with
// FP instructions, with accesses whose alignment the core checks (alignment.cpp; all loads and
// stores while CCR.UNALIGN_TRP is set), or with divisions while CCR.DIV_0_TRP is set, and any
// block that once reached a peripheral model or faulted. The first time a block does that, the
// fast run is undone: the precise engine gets the CPU state of the run's start (saved at the
// start), and SRAM gets back the words the run stored, newest first. Nothing else changes during
// a fast run: no model is called and no clock event falls inside it. Two kinds of loop have their
// passes counted at once (fastForwardLoop, fastForwardCounter).
//
// Unicorn 2.0.1 behaviour this relies on (measured here): uc_emu_stop from a block hook stops
// before the block's first instruction, though PC may still show an instruction of the block
// before, so the core sets PC itself; from a memory or MMIO callback it stops after the access
// with PC back at the block's start, and an access fault also leaves PC at the block's start
// with the instructions before it done, so neither can be resumed; PC is not kept up to date
// inside a block without a code hook. A register written from the block hook is what the block
// then runs with. A code hook added after a block was translated does not reach that block,
// hence a second engine rather than hooks switched on and off. uc_context_save on one engine
// and uc_context_restore on the other carries the whole CPU state, IT state and banked stack
// pointers included, in well under a microsecond.
#include <algorithm>
#include <cstring>

#include "board/regs/scb.h"
#include "sim/board/board.h"
#include "sim/core/core_state.h"

namespace sim {

namespace {

constexpr std::uint64_t kNoExit = 0xFFFFFFFE;
constexpr std::uint32_t kInterruptSupervisorCall = 2;
constexpr std::uint32_t kInterruptExceptionExit = 8;

// The block hook's cases other than a known flash block that only needs counting.
[[gnu::noinline]] void onUncommonFastBlock(uc_engine* uc, std::uint32_t at, std::uint32_t size, Emulator::Impl& core) {
    auto& fast = core.fast;
    if (at - Emulator::kFlashBase < Emulator::kFlashSize) {
        const Emulator::Impl::BlockInfo& info = core.flashBlocks[(at - Emulator::kFlashBase) / 2];
        if (info.size != size) core.blockAt(at, size);
        if ((info.fastStops & fast.stopMask) == 0 && core.executed + info.instructions <= core.budgetEnd &&
            (core.breakpoints.empty() || !core.breakpointIn(at, size))) {
            if (info.extras) {
                if (info.countingLoop) core.fastForwardLoop(at);
                if (info.counterLoop) core.fastForwardCounter(at);
                if (info.sev) core.eventRegister = true;
                if (info.loadsExclusive) core.monitorMayBeSet = true;
            }
            core.executed += info.instructions;
            fast.block = at;
            return;
        }
    }
    fast.stopped = true;
    fast.stoppedAt = at;
    uc_emu_stop(uc);
}

// Runs for every block: the common case reads the cached entry in place and calls nothing, so
// that it costs no stack frame.
void onFastBlock(uc_engine* uc, std::uint64_t address, std::uint32_t size, void* user) {
    auto& core = *static_cast<Emulator::Impl*>(user);
    const auto at = static_cast<std::uint32_t>(address);
    if (at - Emulator::kFlashBase < Emulator::kFlashSize) {
        const Emulator::Impl::BlockInfo& info = core.flashBlocks[(at - Emulator::kFlashBase) / 2];
        if (info.size == size && (info.fastStops & core.fast.stopMask) == 0 && !info.extras &&
            core.executed + info.instructions <= core.budgetEnd && core.breakpoints.empty()) {
            core.executed += info.instructions;
            core.fast.block = at;
            return;
        }
    }
    onUncommonFastBlock(uc, at, size, core);
}

void onFastInterrupt(uc_engine* uc, std::uint32_t number, void* user) {
    auto& core = *static_cast<Emulator::Impl*>(user);
    // Both end their block, so every instruction counted ran. Anything else is left to the
    // precise engine.
    if (number == kInterruptSupervisorCall || number == kInterruptExceptionExit)
        core.pendingInterrupt = number;
    else
        core.fastViolation();
    uc_emu_stop(uc);
}

bool onFastSramWrite(uc_engine*, uc_mem_type, std::uint64_t address, int size, std::int64_t, void* user) {
    auto& core = *static_cast<Emulator::Impl*>(user);
    const auto at = static_cast<std::uint32_t>(address);
    const std::uint32_t first = (at - Emulator::kSramBase) & ~3u;
    const std::uint32_t last =
        std::min((at - Emulator::kSramBase + static_cast<std::uint32_t>(size) - 1) & ~3u, Emulator::kSramSize - 4);
    // The precise engine has code there (its store lets Unicorn drop that translation), or a
    // write watchpoint covers the store (the precise engine's hook halts after it).
    if (core.sramCodePages[first / Emulator::Impl::kSramCodePage] ||
        core.sramCodePages[last / Emulator::Impl::kSramCodePage] ||
        (!core.watchpoints.empty() && core.watched(at, static_cast<unsigned>(size), Emulator::Access::Write))) {
        core.fastViolation();
        return false;
    }
    for (std::uint32_t offset = first; offset <= last; offset += 4) {
        std::uint32_t word;
        std::memcpy(&word, core.sram + offset, 4);
        core.fast.undo.push_back({offset, word});
    }
    core.instructionAddress = core.fast.block;  // the block, for the reset handler's stores
    core.noteStore(at);
    return true;
}

bool onFastRefused(uc_engine*, uc_mem_type, std::uint64_t, int, std::int64_t, void* user) {
    static_cast<Emulator::Impl*>(user)->fastViolation();
    return false;
}

}  // namespace

void Emulator::Impl::openFastEngine() {
    check(uc_open(UC_ARCH_ARM, static_cast<uc_mode>(UC_MODE_THUMB | UC_MODE_MCLASS), &fast.uc), "opening Unicorn");
    check(uc_ctl_set_cpu_model(fast.uc, UC_CPU_ARM_CORTEX_M4), "selecting the Cortex-M4");
    check(uc_context_alloc(uc, &fast.context), "allocating a CPU context");
    check(uc_context_alloc(uc, &fast.ownState), "allocating a CPU context");
    check(uc_context_alloc(uc, &fast.preciseOwnState), "allocating a CPU context");
    check(uc_context_save(fast.uc, fast.ownState), "saving the CPU state");
    check(uc_context_save(uc, fast.preciseOwnState), "saving the CPU state");
    sramCodePages.assign(kSramSize / kSramCodePage, false);
    check(uc_mem_map_ptr(fast.uc, kFlashBase, kFlashSize, UC_PROT_READ | UC_PROT_EXEC, flash), "mapping flash");
    check(uc_mem_map_ptr(fast.uc, kSramBase, kSramSize, UC_PROT_READ | UC_PROT_EXEC, sram), "mapping SRAM");
    uc_hook hook;
    check(uc_hook_add(fast.uc, &hook, UC_HOOK_MEM_WRITE_PROT, reinterpret_cast<void*>(onFastRefused), this, kFlashBase,
                      kFlashBase + kFlashSize - 1),
          "hooking flash writes");
    check(uc_hook_add(fast.uc, &hook, UC_HOOK_MEM_WRITE_PROT, reinterpret_cast<void*>(onFastSramWrite), this, kSramBase,
                      kSramBase + kSramSize - 1),
          "hooking SRAM writes");
    // The peripherals' registers stay unmapped, so an access to one is refused as unmapped: Unicorn
    // looks an address up among the mapped regions on each load and store that misses its TLB,
    // and every region fewer shortens that.
    check(uc_hook_add(fast.uc, &hook, UC_HOOK_MEM_UNMAPPED, reinterpret_cast<void*>(onFastRefused), this, 1, 0),
          "hooking unmapped accesses");
    for (const auto& page : imagePages) {
        const Bus::Region& region = *page->region;
        check(uc_mem_map_ptr(fast.uc, region.base, page->bytes, page->mappedReadable ? UC_PROT_READ : UC_PROT_NONE,
                             page->image),
              "mapping a peripheral image");
        check(uc_hook_add(fast.uc, &hook, UC_HOOK_MEM_WRITE_PROT | UC_HOOK_MEM_READ_PROT,
                          reinterpret_cast<void*>(onFastRefused), this, region.base,
                          std::uint64_t{region.base} + page->bytes - 1),
              "hooking peripheral accesses");
    }
    check(uc_hook_add(fast.uc, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(onFastBlock), this, 1, 0),
          "hooking blocks");
    check(uc_hook_add(fast.uc, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(onFastInterrupt), this, 1, 0),
          "hooking interrupts");
}

void Emulator::Impl::closeFastEngine() {
    // The CPU state holds pointers to each engine's own MPU region arrays: each engine gets its
    // own back before it frees them.
    if (fast.preciseOwnState) uc_context_restore(uc, fast.preciseOwnState);
    if (fast.ownState) uc_context_restore(fast.uc, fast.ownState);
    for (uc_context* context : {fast.context, fast.ownState, fast.preciseOwnState})
        if (context) uc_context_free(context);
    if (fast.uc) uc_close(fast.uc);
}

void Emulator::Impl::fastViolation() {
    fast.violated = true;
    if (fast.block - kFlashBase < kFlashSize) flashBlocks[(fast.block - kFlashBase) / 2].fastStops |= BlockInfo::kSlow;
    uc_emu_stop(fast.uc);
}

bool Emulator::Impl::handBackToFast(std::uint32_t address, const BlockInfo& info) {
    // The fast engine must be able to run this block: not slow, and all of it before the chunk
    // ends.
    if ((info.fastStops & fastStopMask()) != 0 || stopIssued || executed + info.instructions > budgetEnd ||
        !fastAllowed())
        return false;
    // With a code hook, Unicorn carries out this stop only after the first instruction's code
    // hook has run (not the instruction itself): that hook must not count it.
    handedBack = true;
    handedBackAt = address;
    checkpoint = executed;
    uc_emu_stop(uc);
    return true;
}

namespace {

using CountingLoop = Emulator::Impl::CountingLoop;

// The pass (1 for the one about to run) at whose end the loop's branch is not taken; 0 when the
// counter would wrap or overflow first, which is left to running it.
std::uint64_t passesToExit(const CountingLoop& loop, std::uint32_t counter, std::uint32_t limit) {
    const auto step = static_cast<std::int64_t>(loop.step);
    if (loop.condition == CountingLoop::kNe) {
        if (step != 1) return 0;
        const std::uint32_t passes = limit - counter;
        return passes == 0 ? std::uint64_t{1} << 32 : passes;
    }
    // The loop goes on while the counter stays at or below `bound`.
    const bool isSigned = loop.condition != CountingLoop::kCc && loop.condition != CountingLoop::kLs;
    const std::int64_t start = isSigned ? static_cast<std::int32_t>(counter) : std::int64_t{counter};
    const std::int64_t last = isSigned ? static_cast<std::int32_t>(limit) : std::int64_t{limit};
    const std::int64_t bound =
        (loop.condition == CountingLoop::kCc || loop.condition == CountingLoop::kLt) ? last - 1 : last;
    const std::int64_t top = isSigned ? INT32_MAX : UINT32_MAX;
    if (start + step > bound) return 1;
    const std::int64_t passes = (bound - start) / step + 1;
    return start + passes * step > top ? 0 : static_cast<std::uint64_t>(passes);
}

}  // namespace

std::uint64_t Emulator::Impl::fastForwardLoop(std::uint32_t address) {
    constexpr std::uint64_t kPassInstructions = 3;
    const std::uint64_t room = (budgetEnd - executed) / kPassInstructions;  // passes before the chunk ends
    const auto loop = countingLoopAt(address);
    if (!loop || room < 2) return 0;
    std::uint32_t counter = 0;
    std::uint32_t limit = loop->limit;
    check(uc_reg_read(fast.uc, loop->counter, &counter), "reading a register");
    if (loop->limitRegister) check(uc_reg_read(fast.uc, loop->limitRegister, &limit), "reading a register");
    const std::uint64_t exit = passesToExit(*loop, counter, limit);
    // Leave the pass that leaves the loop, and one that ends the chunk, to run.
    if (exit < 2) return 0;
    const std::uint64_t passes = std::min(exit - 1, room - 1);
    // Unicorn 2.0.1 takes a register written from the block hook into the block about to run.
    counter += static_cast<std::uint32_t>(passes * loop->step);
    check(uc_reg_write(fast.uc, loop->counter, &counter), "writing a register");
    executed += passes * kPassInstructions;
    forwarded += passes * kPassInstructions;
    return passes;
}

std::uint64_t Emulator::Impl::fastForwardCounter(std::uint32_t address) {
    constexpr std::uint64_t kPassInstructions = 4;
    const std::uint64_t room = (budgetEnd - executed) / kPassInstructions;
    const auto loop = counterLoopAt(address);
    if (!loop || room < 2) return 0;
    std::uint32_t base = 0;
    std::uint32_t index = 0;
    check(uc_reg_read(fast.uc, loop->base, &base), "reading a register");
    if (loop->index) check(uc_reg_read(fast.uc, loop->index, &index), "reading a register");
    const std::uint32_t word = base + (index << loop->shift) + loop->offset;
    if (word % 4 != 0 || !inSram(word, 4) || sramCodePages[(word - kSramBase) / kSramCodePage]) return 0;
    // The pass that ends the chunk runs: it loads the counter and sets the flags as ever.
    const std::uint64_t passes = room - 1;
    std::uint32_t value = 0;
    std::memcpy(&value, sram + (word - kSramBase), 4);
    fast.undo.push_back({word - kSramBase, value});
    value += static_cast<std::uint32_t>(passes * loop->step);
    std::memcpy(sram + (word - kSramBase), &value, 4);
    instructionAddress = address;
    noteStore(word);
    executed += passes * kPassInstructions;
    forwarded += passes * kPassInstructions;
    return passes;
}

bool Emulator::Impl::fastAllowed() const {
    // The checks the precise engine makes before each instruction while needsInstructionChecks()
    // concern FP instructions and divisions, which the fast engine leaves to it.
    return fastEnabled && !stopAddress && !watchPrimask && restores.empty() && !stopRequestedByCore && !pendingFault &&
           !debugNeedsPrecise() && !itExit && idle.stage == IdleProbe::Stage::Watching && sleep == Sleep::Awake;
}

std::uint8_t Emulator::Impl::fastStopMask() const {
    const std::uint32_t ccr = scs.ccr();
    return BlockInfo::kSlow | BlockInfo::kPreciseOnly | ((ccr & CCR_DIV_0_TRP) ? BlockInfo::kDivides : 0) |
           ((ccr & CCR_UNALIGN_TRP) ? BlockInfo::kTrappable : 0);
}

void Emulator::Impl::stateToPrecise() {
    if (live == uc) return;
    check(uc_context_save(fast.uc, fast.context), "saving the CPU state");
    check(uc_context_restore(uc, fast.context), "loading the CPU state");
    live = uc;
}

bool Emulator::Impl::runFast() {
    // A block known to stop the fast engine at once is not worth the copies of the CPU state.
    const std::uint32_t start = read(UC_ARM_REG_PC);
    if (start - kFlashBase < kFlashSize) {
        const BlockInfo& first = flashBlocks[(start - kFlashBase) / 2];
        if (first.size != 0 && (first.fastStops & fastStopMask()) != 0) return false;
    }
    struct Saved {
        std::uint64_t executed, forwarded;
        std::uint32_t instructionAddress;
        std::optional<std::uint32_t> lowWater;
        bool eventRegister;
    } const saved{executed, forwarded, instructionAddress, lowWater, eventRegister};
    // fast.context keeps the state of the run's start, for an undo.
    const bool fromPrecise = live == uc;
    check(uc_context_save(live, fast.context), "saving the CPU state");
    if (fromPrecise) check(uc_context_restore(fast.uc, fast.context), "loading the CPU state");
    live = fast.uc;
    fast.undo.clear();
    fast.violated = fast.stopped = false;
    fast.stopMask = fastStopMask();
    fast.block = start;
    const uc_err result = uc_emu_start(fast.uc, start | 1u, kNoExit, 0, 0);

    std::uint32_t pc = 0;
    check(uc_reg_read(fast.uc, UC_ARM_REG_PC, &pc), "reading a register");
    if (fast.stopped) {
        // After a stop from the block hook PC may still show an earlier instruction.
        pc = fast.stoppedAt;
        const std::uint32_t thumb = pc | 1u;  // bit 0 of a PC write sets the Thumb state
        check(uc_reg_write(fast.uc, UC_ARM_REG_PC, &thumb), "writing a register");
    }
    // Stopped by the block hook, or by an exception return or SVC at a block's end; or Unicorn
    // ended it after a WFI (OK) or a WFE or YIELD (invalid instruction), the block's last.
    bool kept = !fast.violated && (result == UC_ERR_OK || result == UC_ERR_INSN_INVALID);
    if (kept && !fast.stopped && !pendingInterrupt)
        kept = hintEndsAt(fast.block + flashBlocks[(fast.block - kFlashBase) / 2].lastOffset, pc);
    if (!kept) {
        for (auto undo = fast.undo.rbegin(); undo != fast.undo.rend(); ++undo)
            std::memcpy(sram + undo->offset, &undo->word, 4);
        executed = saved.executed;
        forwarded = saved.forwarded;
        instructionAddress = saved.instructionAddress;
        lowWater = saved.lowWater;
        eventRegister = saved.eventRegister;
        pendingInterrupt.reset();
        if (!fromPrecise) check(uc_context_restore(uc, fast.context), "loading the CPU state");
        live = uc;
        return false;
    }
    // The state stays with the fast engine until the precise one must run (stateToPrecise).
    fastExecuted += executed - saved.executed;
    instructionAddress = fast.block;
    itFromXpsr(pc);  // a run may end between two blocks inside an IT block
    if (pendingInterrupt) serviceCore(UC_ERR_OK);
    return !fast.stopped || executed >= budgetEnd;
}

}  // namespace sim
