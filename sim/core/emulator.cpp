#include "sim/core/emulator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/regs/scb.h"
#include "sim/board/board.h"
#include "sim/core/core_state.h"

namespace sim {

namespace {

// Unicorn's interrupt number (QEMU's EXCP_EXCEPTION_EXIT) for a branch to an EXC_RETURN value.
constexpr std::uint32_t kInterruptExceptionExit = 8;

// uc_emu_start's end address: never reached, the core stops emulation itself.
constexpr std::uint64_t kNoExit = 0xFFFFFFFE;

constexpr std::array kCoreRegisterIds{UC_ARM_REG_R0,  UC_ARM_REG_R1,  UC_ARM_REG_R2,  UC_ARM_REG_R3, UC_ARM_REG_R4,
                                      UC_ARM_REG_R5,  UC_ARM_REG_R6,  UC_ARM_REG_R7,  UC_ARM_REG_R8, UC_ARM_REG_R9,
                                      UC_ARM_REG_R10, UC_ARM_REG_R11, UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR,
                                      UC_ARM_REG_PC,  UC_ARM_REG_XPSR};

int unicornRegister(Emulator::Reg r) {
    switch (r) {
    case Emulator::Reg::MSP: return UC_ARM_REG_MSP;
    case Emulator::Reg::PSP: return UC_ARM_REG_PSP;
    case Emulator::Reg::PRIMASK: return UC_ARM_REG_PRIMASK;
    case Emulator::Reg::CONTROL: return UC_ARM_REG_CONTROL;
    case Emulator::Reg::BASEPRI: return UC_ARM_REG_BASEPRI;
    case Emulator::Reg::FAULTMASK: return UC_ARM_REG_FAULTMASK;
    default: return kCoreRegisterIds[static_cast<std::size_t>(r)];
    }
}

void onCode(uc_engine*, std::uint64_t address, std::uint32_t, void* user) {
    auto& core = *static_cast<Emulator::Impl*>(user);
    core.instructionAddress = static_cast<std::uint32_t>(address);
    if ((core.itInBlock || core.it.state != 0) && core.followIt(static_cast<std::uint32_t>(address))) return;
    if (core.alignmentInBlock && core.alignmentStop(static_cast<std::uint32_t>(address))) return;
    if (core.executed >= core.checkpoint && core.atCheckpoint(static_cast<std::uint32_t>(address))) return;
    ++core.executed;
}

void onBlock(uc_engine*, std::uint64_t address, std::uint32_t size, void* user) {
    auto& core = *static_cast<Emulator::Impl*>(user);
    const auto at = static_cast<std::uint32_t>(address);
    // A block with a breakpoint has each of its instructions checked; it never goes to the fast engine.
    core.breakpointBlock = core.breakpointIn(at, size);
    if (core.breakpointBlock) core.checkpoint = core.executed;
    if (at - Emulator::kFlashBase >= Emulator::kFlashSize) {
        if (at - Emulator::kSramBase < Emulator::kSramSize)
            core.sramCodePages[(at - Emulator::kSramBase) / Emulator::Impl::kSramCodePage] = true;
        const Emulator::Impl::BlockInfo info = core.blockAt(at, size);
        core.itInBlock = info.holdsIt;
        core.alignmentInBlock = info.alignedAccesses || (info.trappableAccesses && (core.scs.ccr() & CCR_UNALIGN_TRP));
        if (info.sev) core.eventRegister = true;
        if (info.loadsExclusive) core.monitorMayBeSet = true;
        return;
    }
    // Runs for every block: the cached entry is read in place.
    const Emulator::Impl::BlockInfo& info = core.flashBlocks[(at - Emulator::kFlashBase) / 2];
    if (info.size != size) core.blockAt(at, size);
    core.itInBlock = info.holdsIt;
    core.alignmentInBlock = info.alignedAccesses || (info.trappableAccesses && (core.scs.ccr() & CCR_UNALIGN_TRP));
    if (core.peripheralAccesses != core.accessesSeen) {
        core.accessesSeen = core.peripheralAccesses;
        core.quietSince = core.executed;
    } else if (!core.breakpointBlock && core.executed - core.quietSince >= Emulator::Impl::kQuietInstructions &&
               core.handBackToFast(at, info)) {
        return;
    }
    if (info.sev) core.eventRegister = true;
    if (info.loadsExclusive) core.monitorMayBeSet = true;
}

void onInterrupt(uc_engine* uc, std::uint32_t number, void* user) {
    static_cast<Emulator::Impl*>(user)->pendingInterrupt = number;
    uc_emu_stop(uc);
}

}  // namespace

Emulator::Impl::Impl(Board& b, const ElfImage& img, std::uint64_t sramSeed)
    : board(b), scs(b.scs), image(img), flashBlocks(kFlashSize / 2) {
    check(uc_open(UC_ARCH_ARM, static_cast<uc_mode>(UC_MODE_THUMB | UC_MODE_MCLASS), &uc), "opening Unicorn");
    live = uc;
    try {
        check(uc_ctl_set_cpu_model(uc, UC_CPU_ARM_CORTEX_M4), "selecting the Cortex-M4");
        mapMemory(sramSeed);
        loadImage();
        mapPeripherals();
        mapAliases();
        openFastEngine();
        openItEngine();
        uc_hook hook;
        // Not on the core's own scratch page (exclusive_monitor.cpp).
        check(uc_hook_add(uc, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(onCode), this, 0, kScratchPage - 1),
              "hooking code");
        check(uc_hook_add(uc, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(onBlock), this, 0, kScratchPage - 1),
              "hooking blocks");
        check(uc_hook_add(uc, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(onInterrupt), this, 1, 0),
              "hooking interrupts");
    } catch (...) {
        closeItEngine();
        closeFastEngine();
        uc_close(uc);
        std::free(flash);
        std::free(sram);
        throw;
    }

    if (const ElfImage::Symbol* stack = image.findSymbol("pui32Stack")) {
        stackBase = stack->value;
        stackBytes = stack->size;
        hasStack = true;
    }
    if (const ElfImage::Symbol* reset = image.findSymbol("ResetISR")) {
        resetHandlerBase = reset->value;
        resetHandlerSize = reset->size;
    }

    subscriptions.push_back(board.bus.faulted.subscribe([this](const BusFault& f) {
        if (!running) return;
        pendingFault = FaultCause{f.describe(), CFSR_PRECISERR, f.address, instructionAddress};
        stopSoon();
    }));
    subscriptions.push_back(board.sysctl.gatingChanged.subscribe([this] {
        protectionsDirty = true;
        stopSoon();
    }));
    subscriptions.push_back(scs.pendingRaised.subscribe([this](unsigned) {
        if (scs.scr() & SCR_SEVONPEND) eventRegister = true;
        stopSoon();
    }));
    subscriptions.push_back(scs.controlChanged.subscribe([this] { stopSoon(); }));
    subscriptions.push_back(scs.cpacrChanged.subscribe([this](std::uint32_t) {
        fpuEnabled = scs.fpuEnabled();
        stopSoon();
    }));
    subscriptions.push_back(scs.resetRequested.subscribe([this] {
        resetRequested = true;
        stopSoon();
    }));
    subscriptions.push_back(scs.deniedAccess.subscribe([this](std::uint32_t address, bool write) {
        char text[112];
        const char* block = address - SCS_BASE < SCS_SIZE ? "the system control space" : "the private peripheral bus";
        std::snprintf(text, sizeof text, "unprivileged %s %s at 0x%08X", write ? "write to" : "read of", block,
                      address);
        pendingFault = FaultCause{text, CFSR_PRECISERR, address, instructionAddress};
        stopSoon();
    }));
    scs.activeExceptionFrom([this] { return read(UC_ARM_REG_XPSR) & kIpsrMask; });
    // Handler mode is always privileged, Thread mode unless CONTROL.nPRIV; accesses from outside
    // a run (the host reading registers) always are.
    scs.privilegeFrom(
        [this] { return !running || (read(UC_ARM_REG_XPSR) & kIpsrMask) != 0 || !(read(UC_ARM_REG_CONTROL) & 1); });

    base = board.clock.now();
    fpuEnabled = scs.fpuEnabled();
    resetCore();
    applyProtections();
}

Emulator::Impl::~Impl() {
    scs.activeExceptionFrom({});
    scs.privilegeFrom({});
    closeItEngine();
    closeFastEngine();
    uc_close(uc);
    std::free(flash);
    std::free(sram);
}

std::uint32_t Emulator::Impl::read(int reg) const {
    std::uint32_t value = 0;
    check(uc_reg_read(live, reg, &value), "reading a register");
    return value;
}

void Emulator::Impl::write(int reg, std::uint32_t value) {
    check(uc_reg_write(live, reg, &value), "writing a register");
}

Cycles Emulator::Impl::cyclesFor(std::uint64_t instructions) const { return cyclesOfInstructions(instructions); }

std::uint64_t Emulator::Impl::instructionsToReach(Cycles when) const {
    if (when <= base) return 0;
    return instructionsForCycles(when - base);
}

void Emulator::Impl::syncClock() { board.clock.advanceTo(base + cyclesFor(executed)); }

void Emulator::Impl::stopSoon() {
    stopRequestedByCore = true;
    checkpoint = executed;
}

void Emulator::Impl::clampBudgetToNextEvent() {
    const auto next = board.clock.nextEvent();
    if (!next) return;
    const std::uint64_t end = std::max(instructionsToReach(*next), executed);
    if (end < budgetEnd) {
        budgetEnd = end;
        updateCheckpoint();
    }
}

void Emulator::Impl::fail(std::exception_ptr e) {
    if (!error) error = e;
    stopSoon();
}

void Emulator::Impl::updateCheckpoint() {
    const bool everyInstruction = needsInstructionChecks() || stopAddress || watchPrimask || !restores.empty() ||
                                  stopRequestedByCore || idle.stage != IdleProbe::Stage::Watching || breakpointBlock;
    checkpoint = everyInstruction ? executed : budgetEnd;
}

void Emulator::Impl::stopBefore(std::uint32_t address) {
    uc_emu_stop(uc);
    stopIssued = true;
    stopIssuedAt = address;
    checkpoint = executed;
}

bool Emulator::Impl::atCheckpoint(std::uint32_t address) {
    if (handedBack) return true;
    if (stopIssued) {
        ++executed;
        stopIssued = false;
    }
    restoreImageWords();
    bool stop = stopRequestedByCore || executed >= budgetEnd || (stopAddress && address == *stopAddress) ||
                (breakpointBlock && breakpointAt(address));
    if (needsInstructionChecks() && checkInstruction(address)) stop = true;
    if (watchPrimask && pendingCanPreempt()) stop = true;
    if (stop) {
        stopBefore(address);
        return true;
    }
    // Only once the core is sure to run this instruction: a skip must not count past a stop.
    if (idle.stage != IdleProbe::Stage::Watching) probeIdle(address);
    updateCheckpoint();
    return false;
}

void Emulator::Impl::serviceCore(uc_err result) {
    const std::uint32_t pc = read(UC_ARM_REG_PC);
    if (executeNever(pc) && pendingInterrupt != kInterruptExceptionExit) {
        // Unicorn fetches from peripheral pages; the chip's memory map forbids it.
        pendingInterrupt.reset();
        pendingFault.reset();
        takeFault({"instruction fetch from a non-executable address", CFSR_IACCVIOL, {}}, pc);
        return;
    }
    if (pendingInterrupt) {
        const std::uint32_t number = *pendingInterrupt;
        pendingInterrupt.reset();
        if (number == kInterruptExceptionExit) {
            returnFromException(pc | 1u);
            eventRegister = true;
        } else
            processorException(number, pc);
        return;
    }
    if (pendingFault) {
        const FaultCause cause = *pendingFault;
        pendingFault.reset();
        takeFault(cause, cause.pc.value_or(pc));
        return;
    }
    switch (result) {
    case UC_ERR_OK: return;
    case UC_ERR_INSN_INVALID:
        if (hintEndsAt(instructionAddress, pc)) return;  // WFE or YIELD
        takeFault({"undefined instruction", CFSR_UNDEFINSTR, {}}, pc);
        return;
    case UC_ERR_FETCH_PROT:
        takeFault({"instruction fetch from a non-executable address", CFSR_IACCVIOL, {}}, pc);
        return;
    case UC_ERR_EXCEPTION: takeFault({"unhandled processor exception", CFSR_UNDEFINSTR, {}}, pc); return;
    case UC_ERR_READ_UNMAPPED:
    case UC_ERR_WRITE_UNMAPPED:
    case UC_ERR_FETCH_UNMAPPED:
    case UC_ERR_READ_PROT:
    case UC_ERR_WRITE_PROT:
    case UC_ERR_READ_UNALIGNED:
    case UC_ERR_WRITE_UNALIGNED:
        // The hooks normally leave the cause in pendingFault; this is a model's error thrown
        // from a hook (error set) or an access Unicorn refused on its own.
        if (!error) takeFault({std::string("bus error: ") + uc_strerror(result), CFSR_PRECISERR, {}}, pc);
        return;
    default: throw EmulatorError(std::string("emulation failed: ") + uc_strerror(result));
    }
}

Emulator::StopReason Emulator::Impl::run(Cycles target) {
    for (;;) {
        if (error) {
            const std::exception_ptr e = error;
            error = nullptr;
            std::rethrow_exception(e);
        }
        if (resetRequested) {
            const std::uint64_t before = resets;
            resetRequests.emit();
            if (resets == before) systemReset();
        }
        if (lockup) return StopReason::LockedUp;
        if (exitStatus) return StopReason::Exited;
        // Something else may have moved the clock on (a front end idling); count from there.
        if (board.clock.now() > base + cyclesFor(executed)) base = board.clock.now() - cyclesFor(executed);
        syncClock();
        if (protectionsDirty) applyProtections();
        // A debug halt comes before any exception the next instruction would see taken.
        noteStepDone();
        if (debugStop) return StopReason::Debug;
        takePendingException();
        if (lockup) return StopReason::LockedUp;
        if (debugStop) return StopReason::Debug;  // a fault caught on exception entry
        noteWakeEvents();
        stopRequestedByCore = false;
        if (stopRequested) {
            stopRequested = false;
            return StopReason::Requested;
        }
        if (stopAddress && read(UC_ARM_REG_PC) == *stopAddress) return StopReason::Address;
        if (board.clock.now() >= target) return StopReason::Target;
        if (sleep != Sleep::Awake) {
            sleepUntil(target);
            continue;
        }

        Cycles until = target;
        if (const auto next = board.clock.nextEvent(); next && *next < until) until = *next;
        budgetEnd = stepping ? executed + 1 : std::max(instructionsToReach(until), executed + 1);
        // A closer look at a loop never spans two chunks: the clock event or the core's work in
        // between may have changed what the loop reads from a page image, unseen by the probe.
        idle.stage = IdleProbe::Stage::Watching;
        updateCheckpoint();
        if (fastAllowed() && runFast()) continue;
        handedBack = false;
        quietSince = executed;
        accessesSeen = peripheralAccesses;
        const std::uint32_t start = read(UC_ARM_REG_PC);
        planItExit(start);
        std::uint64_t exit = kNoExit;
        if (itExit && start == itExitFrom) {
            exit = *itExit;
        } else {
            itExit.reset();
        }
        uc_err result = UC_ERR_OK;
        if (exit == kNoExit || !runItCopy(start, *itExit)) {
            // A translation cached without the exit would run past it.
            if (exit != kNoExit)
                check(uc_ctl_remove_cache(uc, std::uint64_t{start}, std::uint64_t{exit} + 2), "dropping a translation");
            stateToPrecise();
            running = true;
            result = uc_emu_start(uc, start | 1u, exit, 0, 0);
            running = false;
        }
        if (exit != kNoExit && itExitFrom == start) itExit.reset();
        if (handedBack) write(UC_ARM_REG_PC, handedBackAt | 1u);  // PC may still show the block before
        const bool issued = stopIssued;
        if (stopIssued && read(UC_ARM_REG_PC) != stopIssuedAt) ++executed;
        stopIssued = false;
        const std::uint32_t pc = read(UC_ARM_REG_PC);
        settleIt(pc);
        restoreImageWords();
        const bool atExit = exit != kNoExit && pc == exit;
        // The code hook of an instruction inside an IT block cannot stop the run: the exit does.
        if (atExit && breakpointIn(pc, 1)) breakpointAt(pc);
        // Unicorn stops on its own after a WFI.
        if (result == UC_ERR_OK && !issued && !pendingInterrupt && !handedBack && !atExit)
            hintEndsAt(instructionAddress, pc);
        serviceCore(result);
    }
}

// --- public interface

Emulator::Emulator(Board& board, ElfImage image, std::uint64_t sramSeed)
    : image_(std::move(image)), impl_(std::make_unique<Impl>(board, image_, sramSeed)) {}

Emulator::~Emulator() = default;

Emulator::StopReason Emulator::runUntil(Cycles when) { return impl_->run(when); }

Emulator::StopReason Emulator::runFor(Cycles duration) { return impl_->run(now() + duration); }

bool Emulator::runToAddress(std::uint32_t address, Cycles timeout) {
    address &= ~1u;
    if (pc() == address) return true;
    impl_->stopAddress = address;
    struct Clear {
        Impl& core;
        ~Clear() { core.stopAddress.reset(); }
    } clear{*impl_};
    return impl_->run(now() + timeout) == StopReason::Address;
}

void Emulator::setIdleSkipping(bool on) { impl_->idleSkipping = on; }
void Emulator::setFastEngine(bool on) { impl_->fastEnabled = on; }
std::uint64_t Emulator::fastInstructions() const { return impl_->fastExecuted; }
std::uint64_t Emulator::forwardedInstructions() const { return impl_->forwarded; }
std::uint64_t Emulator::skippedInstructions() const { return impl_->skipped; }

void Emulator::reset() {
    impl_->caughtFault.reset();  // a fault the debugger held back goes with the state it came from
    impl_->stepping = false;
    impl_->systemReset();
}
Signal<>& Emulator::resetRequests() { return impl_->resetRequests; }
void Emulator::setSemihosting(bool on) { impl_->semihosting = on; }
Signal<std::string_view>& Emulator::semihostingOutput() { return impl_->semihostingOutput; }
std::optional<int> Emulator::exitStatus() const { return impl_->exitStatus; }

void Emulator::requestStop() {
    impl_->stopRequested = true;
    impl_->stopSoon();
}

Cycles Emulator::now() const { return impl_->board.clock.now(); }
std::uint64_t Emulator::instructions() const { return impl_->executed; }
std::uint32_t Emulator::pc() const { return impl_->read(UC_ARM_REG_PC); }
std::uint32_t Emulator::reg(Reg r) const { return impl_->read(unicornRegister(r)); }

void Emulator::setReg(Reg r, std::uint32_t value) {
    if (r == Reg::PC) value |= 1u;  // a PC write takes the Thumb state from bit 0
    impl_->write(unicornRegister(r), value);
}

Emulator::CoreRegisters Emulator::coreRegisters() const {
    CoreRegisters values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = impl_->read(kCoreRegisterIds[i]);
    return values;
}

std::uint32_t Emulator::readWord(std::uint32_t address) const {
    std::uint32_t word = 0;
    if (address - kFlashBase <= kFlashSize - 4)
        std::memcpy(&word, impl_->flash + (address - kFlashBase), 4);
    else if (impl_->inSram(address, 4))
        std::memcpy(&word, impl_->sram + (address - kSramBase), 4);
    else
        throw std::out_of_range("readWord: address outside flash and SRAM");
    return word;
}

std::string Emulator::currentFunction() const { return image_.symbolAt(pc()); }

namespace {
bool inFunction(const ElfImage& image, std::string_view name, std::uint32_t pc) {
    const ElfImage::Symbol* s = image.findSymbol(name);
    // A handler without a size (hand-written assembly) is taken to be its first instruction.
    return s && pc - s->value < std::max<std::uint32_t>(s->size, 2);
}
}  // namespace

bool Emulator::inFaultHandler() const {
    switch (activeException()) {
    case EXC_HARDFAULT:
    case EXC_MEMMANAGE:
    case EXC_BUSFAULT:
    case EXC_USAGEFAULT: return true;
    default: return false;
    }
}

bool Emulator::inDefaultHandler() const {
    const std::uint32_t at = pc();
    return inFunction(image_, "IntDefaultHandler", at) || inFunction(image_, "NmiSR", at);
}

unsigned Emulator::activeException() const { return impl_->read(UC_ARM_REG_XPSR) & kIpsrMask; }
std::uint64_t Emulator::exceptionsTaken() const { return impl_->exceptionsTaken; }
std::optional<std::uint32_t> Emulator::stackLowWater() const { return impl_->lowWater; }

std::optional<std::uint32_t> Emulator::startupStackBytes() const {
    if (!impl_->hasStack) return std::nullopt;
    return impl_->stackBytes;
}
const std::vector<Emulator::Fault>& Emulator::faults() const { return impl_->faults; }
bool Emulator::lockedUp() const { return impl_->lockup.has_value(); }
Emulator::Sleep Emulator::sleep() const { return impl_->sleep; }
const std::optional<Emulator::Fault>& Emulator::lockup() const { return impl_->lockup; }

Emulator::FaultStatus Emulator::faultStatus() const {
    const SystemControlSpace& scs = impl_->scs;
    return {scs.cfsr(), scs.hfsr(), scs.dfsr(), scs.mmfar(), scs.bfar()};
}
bool Emulator::FaultStatus::mmfarValid() const { return cfsr & CFSR_MMARVALID; }
bool Emulator::FaultStatus::bfarValid() const { return cfsr & CFSR_BFARVALID; }

}  // namespace sim
