// The emulator's public interface over the core (core.h), and the core's set-up: memory, the
// image, the peripheral pages and its listeners on the board's models.
#include "sim/core/emulator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/regs/scb.h"
#include "sim/board/board.h"
#include "sim/core/core.h"
#include "sim/core/decoder.h"
#include "sim/core/exec.h"

namespace sim {

// The order matters: memory is mapped before the image is loaded into it, and resetCore() near the
// end reads the initial stack pointer and reset address from the loaded vector table. The
// decoded-code tables hold one entry per halfword, since a Thumb instruction can start at any even
// address.
Core::Core(Board& b, const ElfImage& img, std::uint64_t sramSeed) : board(b), scs(b.scs), image(img) {
    executePlain(true);
    flashCode.resize(kFlashSize / 2 + 1, notDecoded());
    sramCode.resize(kSramSize / 2, notDecoded());
    mapMemory(sramSeed);
    loadImage();
    mapPeripherals();

    if (const ElfImage::Symbol* stack = image.findSymbol("pui32Stack")) {
        stackBase = stack->value;
        stackBytes = stack->size;
        hasStack = true;
    }
    if (const ElfImage::Symbol* reset = image.findSymbol("ResetISR")) {
        resetHandlerBase = reset->value;
        resetHandlerSize = reset->size;
    }

    // A model that reports an access on the bus (an offset without a register) faults it.
    subscriptions.push_back(board.bus.faulted.subscribe([this](const BusFault& f) {
        // Only an access made during a run may fault the firmware; one made by the host between
        // runs leaves nothing behind for the next run to act on.
        if (running) reportedFault = f;
    }));
    subscriptions.push_back(board.sysctl.gatingChanged.subscribe([this] { refreshClockGates(); }));
    // A new cycle rate moves the cycle of the run's target: the chunk ends to count it afresh.
    subscriptions.push_back(board.clock.cycleRateChanged.subscribe([this] { stopSoon(); }));
    subscriptions.push_back(scs.pendingRaised.subscribe([this](unsigned) {
        // With SEVONPEND set, an exception becoming pending counts as a wake-up event for WFE,
        // even if its priority or a mask keeps it from being taken.
        if (scs.scr() & SCR_SEVONPEND) eventRegister = true;
        stopSoon();
    }));
    subscriptions.push_back(scs.controlChanged.subscribe([this] {
        updateTraps();
        updateFpGate();
        stopSoon();
    }));
    subscriptions.push_back(scs.cpacrChanged.subscribe([this](std::uint32_t) {
        // fpuEnabled is a copy of the CPACR state, so it has to be refreshed here, as the
        // constructor and systemReset() do, before the gate is worked out again.
        fpuEnabled = scs.fpuEnabled();
        updateFpGate();
        stopSoon();
    }));
    subscriptions.push_back(scs.resetRequested.subscribe([this] {
        // The request is only noted here, because the write that raises it comes from an
        // instruction still executing.
        resetRequested = true;
        stopSoon();
    }));
    subscriptions.push_back(scs.deniedAccess.subscribe([this](std::uint32_t address, bool write) {
        if (!running) return;
        deniedAccess = true;
        deniedAddress = address;
        deniedWrite = write;
    }));
    scs.activeExceptionFrom([this] { return ipsr; });
    // Handler mode is always privileged, Thread mode unless CONTROL.nPRIV; LDRT and STRT are
    // not; accesses from outside a run (the host reading registers) always are.
    scs.privilegeFrom([this] { return !running || (privileged() && !unprivilegedAccess); });

    base = board.clock.cycles();
    fpuEnabled = scs.fpuEnabled();
    updateTraps();
    // This can already take a fault, when the reset vector lacks the Thumb bit, so it follows the
    // set-up of the listeners and the system control space's callbacks.
    resetCore();
    updateStoreHooks();
}

Core::~Core() {
    // Both callbacks capture this Core but are held by the board's system control space, which
    // outlives it, so they are emptied before the Core goes.
    scs.activeExceptionFrom({});
    scs.privilegeFrom({});
    std::free(flash);
    std::free(sram);
}

// --- public interface

Emulator::Emulator(Board& board, ElfImage image, std::uint64_t sramSeed)
    : image_(std::move(image)), impl_(std::make_unique<Core>(board, image_, sramSeed)) {}

// Defined here because unique_ptr needs the complete Core type to delete it, and the header only
// declares it. Members are destroyed in reverse order, so the Core goes before the image it was
// built from.
Emulator::~Emulator() = default;

Emulator::StopReason Emulator::runUntil(Time when) { return impl_->run(when); }

Emulator::StopReason Emulator::runFor(Time duration) { return impl_->run(now() + duration); }

bool Emulator::runToAddress(std::uint32_t address, Time timeout) {
    address &= ~1u;
    // When PC is already there, nothing is executed and no time passes.
    if (pc() == address) return true;
    impl_->stopAddress = address;
    // The guard also clears the address when run() throws a model's exception; otherwise a later
    // runUntil() could stop at an address nobody asked for.
    struct Clear {
        Core& core;
        ~Clear() { core.stopAddress.reset(); }
    } clear{*impl_};
    // Every other way to stop, such as the timeout, a lockup or requestStop(), gives false.
    return impl_->run(now() + timeout) == StopReason::Address;
}

void Emulator::setIdleSkipping(bool on) { impl_->idleSkipping = on; }
void Emulator::setLoopCounting(bool on) {
    impl_->loopCounting = on;
    impl_->forgetAllCode();  // loop heads are marked when decoded
}
std::uint64_t Emulator::countedInstructions() const { return impl_->counted; }
std::uint64_t Emulator::skippedInstructions() const { return impl_->skipped; }
std::uint64_t Emulator::cycles() const { return impl_->cycles; }

void Emulator::setObserver(ExecutionObserver* observer) { impl_->setObserver(observer); }
void Emulator::flushObserver() { impl_->flushTrace(); }

std::optional<Emulator::InstructionInfo> Emulator::instructionAt(std::uint32_t address) const {
    const Core& core = *impl_;
    if (address > kFlashSize - 2 && !core.inSram(address, 2)) return std::nullopt;
    // Decoding into a local leaves the core's own decoded-code tables untouched.
    Instruction in;
    decode(in, address, core.fetchHalf(address), core.fetchHalf(address + 2));
    // Conditional branches are recognised by their handler, so a further handler for one has to be
    // added to this list or its instructions are reported as unconditional.
    const bool conditional = in.run == exec::branchConditional() || in.run == exec::branchConditionalBack() ||
                             in.run == exec::compareBranch(false) || in.run == exec::compareBranch(true);
    return InstructionInfo{in.size, in.cycles, conditional};
}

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
    // The flag outlasts the call, so a request made between runs still ends the next one;
    // stopSoon() makes a run in progress come round to it early.
    impl_->stopRequested = true;
    impl_->stopSoon();
}

Time Emulator::now() const { return impl_->board.clock.now(); }
std::uint64_t Emulator::instructions() const { return impl_->executed; }
std::uint32_t Emulator::pc() const { return impl_->pc; }

std::uint32_t Emulator::reg(Reg r) const {
    const Core& core = *impl_;
    switch (r) {
    case Reg::PC: return core.pc;
    case Reg::XPSR: return core.xpsr();
    // r[kSp] holds only the stack pointer in use and otherSp the other one, so MSP and PSP are
    // picked by the current mode and CONTROL.
    case Reg::MSP: return core.msp();
    case Reg::PSP: return core.psp();
    case Reg::PRIMASK: return core.primask;
    case Reg::CONTROL: return core.control;
    case Reg::BASEPRI: return core.basepri;
    case Reg::FAULTMASK: return core.faultmask;
    default: return core.r[static_cast<std::size_t>(r)];
    }
}

void Emulator::setReg(Reg r, std::uint32_t value) {
    Core& core = *impl_;
    switch (r) {
    // Bit 0 is dropped without touching the Thumb state: writing 0x1235 gives PC 0x1234. Only an
    // XPSR write changes `thumb`.
    case Reg::PC: core.pc = value & ~1u; break;
    case Reg::SP: core.r[kSp] = value & ~3u; break;
    case Reg::XPSR:
        core.setApsrFlags(value);
        core.setApsrGe(value);
        core.itstate = Core::itStateOf(value);
        core.thumb = value & kXpsrThumb;
        // Mode and CONTROL together select the stack, so the exception number goes through this
        // call; assigning ipsr directly could leave r[kSp] holding the wrong stack's pointer.
        core.setModeAndControl(value & kIpsrMask, core.control);
        break;
    case Reg::MSP: core.setMsp(value); break;
    case Reg::PSP: core.setPsp(value); break;
    case Reg::PRIMASK: core.primask = value & 1; break;
    case Reg::CONTROL: core.setModeAndControl(core.ipsr, value); break;
    case Reg::BASEPRI: core.basepri = static_cast<std::uint8_t>(value & PRI_IMPLEMENTED); break;
    case Reg::FAULTMASK: core.faultmask = value & 1; break;
    default: core.r[static_cast<std::size_t>(r)] = value; break;
    }
    core.updateFpGate();
}

Emulator::CoreRegisters Emulator::coreRegisters() const {
    CoreRegisters values{};
    // Relies on Reg listing R0 to XPSR first and in order, as values 0 to 16; an enumerator
    // inserted among them would shift the result.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = reg(static_cast<Reg>(i));
    return values;
}

std::uint32_t Emulator::readWord(std::uint32_t address) const {
    const Core& core = *impl_;
    std::uint32_t word = 0;
    // The subtraction is unsigned, so an address below flash wraps to a large offset and fails the
    // test. The last offset accepted is kFlashSize - 4, and memcpy lets the address be unaligned.
    if (address - kFlashBase <= kFlashSize - 4)
        std::memcpy(&word, core.flash + (address - kFlashBase), 4);
    else if (core.inSram(address, 4))
        std::memcpy(&word, core.sram + (address - kSramBase), 4);
    else
        throw std::out_of_range("readWord: address outside flash and SRAM");
    return word;
}

std::string Emulator::currentFunction() const { return image_.symbolAt(pc()); }

namespace {
// A PC below the symbol wraps to a large difference and is rejected. With size 0 and value 0x400,
// only 0x400 and 0x401 match; a missing symbol never does.
bool inFunction(const ElfImage& image, std::string_view name, std::uint32_t pc) {
    const ElfImage::Symbol* s = image.findSymbol(name);
    // A handler without a size (hand-written assembly) is taken to be its first instruction.
    return s && pc - s->value < std::max<std::uint32_t>(s->size, 2);
}
}  // namespace

// Only the exception now active counts: an interrupt that preempts a fault handler makes this
// false until it returns.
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
    // Judged by PC alone, so a function called from one of these handlers does not count as inside
    // it.
    const std::uint32_t at = pc();
    return inFunction(image_, "IntDefaultHandler", at) || inFunction(image_, "NmiSR", at);
}

unsigned Emulator::activeException() const { return impl_->ipsr; }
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
    // The values are matched to the struct's members by position, and all five share one type, so
    // a swapped pair would still compile.
    return {scs.cfsr(), scs.hfsr(), scs.dfsr(), scs.mmfar(), scs.bfar()};
}
// MMFAR and BFAR hold a fault's address only while their valid bits in CFSR are set; check these
// before using either.
bool Emulator::FaultStatus::mmfarValid() const { return cfsr & CFSR_MMARVALID; }
bool Emulator::FaultStatus::bfarValid() const { return cfsr & CFSR_BFARVALID; }

}  // namespace sim
