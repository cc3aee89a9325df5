#pragma once
// The state of the execution core and the parts that share it: the registers (this file), memory
// and the peripheral pages (memory.cpp), the decoded-code caches (code_cache.cpp), the run loop
// (run.cpp), exception entry and return (exceptions.cpp), faults (faults.cpp), the debugger's
// view (debug.cpp), idle skipping (idle_skip.cpp), counted loops (counted_loops.cpp), sleep
// (sleep.cpp), semihosting (semihosting.cpp) and what an observer is told (trace.cpp). The
// instruction handlers (exec_*.cpp) reach
// the registers and memory through the inline accessors here.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/regs/memory_map.h"
#include "sim/bus/bus.h"
#include "sim/core/emulator.h"
#include "sim/core/execution_observer.h"
#include "sim/core/idle_probe.h"
#include "sim/core/instruction.h"
#include "sim/core/watch_ranges.h"
#include "sim/events/signal.h"

namespace sim {

class Board;
class SystemControlSpace;

inline constexpr std::uint32_t kXpsrThumb = 1u << 24;  // T bit of the xPSR
inline constexpr std::uint32_t kIpsrMask = 0x1FF;      // IPSR: the active exception, 0 in Thread mode
inline constexpr unsigned kSp = 13, kLr = 14, kPc = 15;
inline constexpr std::uint32_t kExcReturnSpace = 0xF;  // bits 31:28 of an EXC_RETURN value

inline constexpr std::uint32_t kControlNpriv = 1u << 0;  // Thread mode unprivileged
inline constexpr std::uint32_t kControlSpsel = 1u << 1;  // Thread mode uses PSP
inline constexpr std::uint32_t kControlFpca = 1u << 2;   // FP context active
inline constexpr std::uint32_t kControlMask = kControlNpriv | kControlSpsel | kControlFpca;

// Why the core must take a fault instead of finishing the instruction. The CFSR bits name the
// fault's handler (MemManage, BusFault or UsageFault, escalated to HardFault when that cannot
// run); a cause without CFSR bits goes to HardFault directly.
struct FaultCause {
    std::string text;
    std::uint32_t cfsr;                                      // CFSR bit(s) that describe it
    std::optional<std::uint32_t> busAddress;                 // BFAR for data bus errors
    std::optional<std::uint32_t> memAddress = std::nullopt;  // MMFAR for data access violations
    std::uint32_t hfsr = 0;                                  // HardFault causes of their own: VECTTBL, DEBUGEVT
    std::uint32_t dfsr = 0;
};

// Thrown by a handler (through Core::abort) when its instruction faults: the instruction has not
// changed any register, and the run loop takes Core::pendingFault.
struct InstructionAbort {};

struct Core {
    Core(Board& board, const ElfImage& image, std::uint64_t sramSeed);
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    static constexpr std::uint32_t kFlashBase = FLASH_BASE;
    static constexpr std::uint32_t kFlashSize = FLASH_SIZE;
    static constexpr std::uint32_t kSramBase = SRAM_BASE;
    static constexpr std::uint32_t kSramSize = SRAM_SIZE;
    static_assert(kFlashBase == 0, "the fast paths take a flash address as its offset");

    // ---------------------------------------------------------------- registers
    // r[13] is the stack pointer in use (MSP or PSP), the other one is otherSp; r[15] holds the
    // address of the executing instruction + 4 (what it reads as PC), set by the run loop.
    std::array<std::uint32_t, 16> r{};
    std::uint32_t pc = 0;  // the instruction executing, or the next one between instructions
    std::uint32_t otherSp = 0;
    // N is bit 31 of nFlag and Z is set while zFlag is 0, so that an instruction that sets them
    // from its result stores the result twice instead of computing two flags.
    std::uint32_t nFlag = 0;
    bool c = false, v = false, q = false;
    std::uint32_t zFlag = 1;
    bool n() const { return nFlag >> 31; }
    bool z() const { return zFlag == 0; }
    void setNZ(std::uint32_t result) { nFlag = zFlag = result; }
    void setNZ(bool negative, bool zero) {
        nFlag = negative ? 1u << 31 : 0;
        zFlag = zero ? 0 : 1;
    }
    std::uint32_t ge = 0;       // APSR.GE[3:0]
    std::uint8_t itstate = 0;   // ITSTATE of the next instruction (of this one while it runs)
    std::uint8_t itBefore = 0;  // ITSTATE the executing instruction started with
    bool thumb = true;          // EPSR.T: false after a branch to an even address, until the fault
    std::uint32_t ipsr = 0;     // the active exception, 0 in Thread mode
    bool primask = false, faultmask = false;
    std::uint8_t basepri = 0;           // implemented bits only
    std::uint32_t control = 0;          // nPRIV, SPSEL, FPCA
    std::array<std::uint32_t, 32> s{};  // S0-S31 (D0-D15 as pairs)
    std::uint32_t fpscr = 0;

    std::uint32_t reg(unsigned n) const { return r[n]; }
    bool handlerMode() const { return ipsr != 0; }
    bool onPsp() const { return ipsr == 0 && (control & kControlSpsel); }
    bool privileged() const { return ipsr != 0 || !(control & kControlNpriv); }
    std::uint32_t msp() const { return onPsp() ? otherSp : r[kSp]; }
    std::uint32_t psp() const { return onPsp() ? r[kSp] : otherSp; }
    void setMsp(std::uint32_t value) { (onPsp() ? otherSp : r[kSp]) = value & ~3u; }
    void setPsp(std::uint32_t value) { (onPsp() ? r[kSp] : otherSp) = value & ~3u; }
    // Changes IPSR and CONTROL.SPSEL together, swapping the stack pointers when the one in use changes.
    void setModeAndControl(std::uint32_t newIpsr, std::uint32_t newControl);
    std::uint32_t apsr() const;
    std::uint32_t xpsr() const;              // APSR, the IT bits, T, IPSR
    void setApsrFlags(std::uint32_t value);  // N Z C V Q from bits 31:27
    void setApsrGe(std::uint32_t value);     // GE from bits 19:16
    // EPSR's IT bits for ITSTATE and back.
    static std::uint32_t itBits(std::uint8_t state);
    static std::uint8_t itStateOf(std::uint32_t xpsr);
    int executionPriority() const;

    // ---------------------------------------------------------------- memory (memory.cpp)
    // Accesses as the executing instruction makes them, at the current cycle. A bus error or an
    // access the memory map forbids aborts the instruction (faulted). Sizes 1, 2, 4.
    template <unsigned Size>
    std::uint32_t load(std::uint32_t address) {
        if (!watchLoads) [[likely]] {
            const std::uint32_t offset = address - kSramBase;
            if (offset <= kSramSize - Size) return readLittle<Size>(sram + offset);
            if (address <= kFlashSize - Size) return readLittle<Size>(flash + address);
            // A register of a page image (GPIO data), read as the model published it.
            const std::uint32_t window = address - kPeripheralBase;
            if (window < kPeripheralWindow && (address & (Size - 1)) == 0) {
                const Page& page = pages[window >> kPageShift];
                const std::uint32_t inPage = window & ((1u << kPageShift) - 1);
                if (page.image && page.clocked && inPage < page.imageBytes)
                    return readLittle<Size>(reinterpret_cast<const std::uint8_t*>(page.image) + inPage);
            }
        }
        return loadSlow(address, Size);
    }
    template <unsigned Size>
    void store(std::uint32_t address, std::uint32_t value) {
        const std::uint32_t offset = address - kSramBase;
        ++stores;
        if (offset <= kSramSize - Size) {
            if (offset - storeHookLow < storeHookSpan) noteSramStore(address, Size, value);
            writeLittle<Size>(sram + offset, value);
            return;
        }
        storeSlow(address, Size, value);
    }
    // Where an access of Size at address reaches plain memory that nothing looks at: flash or
    // SRAM with no watchpoint on reads, SRAM outside the store hooks. Null elsewhere. Such an
    // access needs neither the clock nor the executing instruction's address.
    template <unsigned Size>
    const std::uint8_t* plainLoadAt(std::uint32_t address) const {
        if (watchLoads) [[unlikely]]
            return nullptr;
        const std::uint32_t offset = address - kSramBase;
        if (offset <= kSramSize - Size) [[likely]]
            return sram + offset;
        if (address <= kFlashSize - Size) return flash + address;
        return nullptr;
    }
    template <unsigned Size>
    std::uint8_t* plainStoreAt(std::uint32_t address) const {
        const std::uint32_t offset = address - kSramBase;
        if (offset <= kSramSize - Size && offset - storeHookLow >= storeHookSpan) [[likely]]
            return sram + offset;
        return nullptr;
    }
    template <unsigned Size>
    static std::uint32_t readLittle(const std::uint8_t* at) {
        if constexpr (Size == 1) {
            return *at;
        } else if constexpr (Size == 2) {
            std::uint16_t half;
            std::memcpy(&half, at, 2);
            return half;
        } else {
            std::uint32_t word;
            std::memcpy(&word, at, 4);
            return word;
        }
    }
    template <unsigned Size>
    static void writeLittle(std::uint8_t* at, std::uint32_t value) {
        if constexpr (Size == 1) {
            *at = static_cast<std::uint8_t>(value);
        } else if constexpr (Size == 2) {
            const auto half = static_cast<std::uint16_t>(value);
            std::memcpy(at, &half, 2);
        } else {
            std::memcpy(at, &value, 4);
        }
    }
    std::uint32_t loadSlow(std::uint32_t address, unsigned size);
    void storeSlow(std::uint32_t address, unsigned size, std::uint32_t value);
    // A store to SRAM in the range the hooks look at: the start-up stack below its lowest word
    // yet, everything while a watchpoint or idle skipping's closer look needs to see stores.
    void noteSramStore(std::uint32_t address, unsigned size, std::uint32_t value);
    void updateStoreHooks();
    void noteStackWrite(std::uint32_t address);
    bool inSram(std::uint32_t address, std::uint32_t size) const {
        return address >= kSramBase && address - kSramBase <= kSramSize - size;
    }
    std::uint16_t fetchHalf(std::uint32_t address) const;                // 0 outside flash, SRAM and ROM
    std::optional<std::uint32_t> vectorAt(std::uint32_t address) const;  // a word of flash or SRAM
    std::optional<std::uint8_t> memoryByte(std::uint32_t address) const;
    std::optional<std::uint32_t> memoryWord(std::uint32_t address) const;
    void mapMemory(std::uint64_t sramSeed);
    void loadImage();
    void mapPeripherals();
    void refreshClockGates();  // after a change of System Control's clock gating

    // A 1 KB page of the peripheral window (0x40000000 to 0x400FFFFF).
    struct Page {
        const Bus::Region* region = nullptr;   // null: no block there
        const std::uint32_t* image = nullptr;  // reads come from the block's image here
        std::uint32_t imageBytes = 0;          // of the page, from its start
        bool clocked = true;                   // as of the last change of clock gating
    };
    static constexpr std::uint32_t kPeripheralBase = 0x40000000;
    static constexpr std::uint32_t kPeripheralWindow = 0x00100000;
    static constexpr std::uint32_t kPageShift = 10;
    std::vector<Page> pages;
    const Bus::Region* scsRegion = nullptr;
    // A model's access: its region, the offset in it, the value.
    std::uint32_t modelRead(const Bus::Region& region, const Page* page, std::uint32_t address, unsigned size);
    void modelWrite(const Bus::Region& region, const Page* page, std::uint32_t address, unsigned size,
                    std::uint32_t value);
    std::uint32_t bitBandRead(std::uint32_t address);
    void bitBandWrite(std::uint32_t address, std::uint32_t value);
    // A bus error of the executing instruction: reported on the bus, then the fault.
    [[noreturn]] void busError(BusFault::Kind kind, bool write, std::uint32_t address, std::uint32_t value);
    [[noreturn]] void abort(FaultCause cause);

    std::uint8_t* flash = nullptr;
    std::uint8_t* sram = nullptr;
    // Stores to SRAM at offsets in [storeHookLow, storeHookLow + storeHookSpan) are noted.
    std::uint32_t storeHookLow = 0;
    std::uint32_t storeHookSpan = 0;
    bool watchLoads = false;                  // a watchpoint on reads is set: every load goes the slow way
    std::uint64_t plainLoadSpan = kSramSize;  // the SRAM a load may read directly: none while watchLoads
    bool watchStores = false;                 // one on writes: every store does
    bool unprivilegedAccess = false;          // LDRT / STRT: the access is made as unprivileged code's
    // Accesses of the executing instruction still to come after the one now made: an STM's
    // earlier words reach a peripheral cycles before its last (syncClock).
    unsigned accessLag = 0;

    // ---------------------------------------------------------------- decoded code (code_cache.cpp)
    // One decoded instruction per halfword of flash and of SRAM. A flash entry stays until a
    // debugger writes the flash; an SRAM entry is checked against the halfwords it was decoded
    // from each time, so code written to SRAM (or rewritten) is decoded afresh.
    std::vector<Instruction> flashCode;  // and one past its end, never decoded
    std::vector<Instruction> sramCode;
    Instruction scratch;  // code elsewhere (the ROM): decoded on every fetch
    const Instruction& fetch(std::uint32_t address) {
        if (address < kFlashSize) {
            const Instruction& in = flashCode[address >> 1];
            if (in.run) [[likely]]
                return in;
        }
        return fetchSlow(address);
    }
    const Instruction& fetchSlow(std::uint32_t address);
    void decodeAt(Instruction& into, std::uint32_t address);
    void forgetCode(std::uint32_t address, std::uint32_t bytes);  // entries covering [address, +bytes)
    void forgetAllCode();
    // An entry of the caches that is not decoded.
    static Instruction notDecoded() {
        Instruction in;
        in.label = notDecodedLabel();
        return in;
    }

    // ---------------------------------------------------------------- time and the run (run.cpp)
    Board& board;
    SystemControlSpace& scs;
    const ElfImage& image;
    Cycles base = 0;                     // the clock's cycle when cycles was 0
    std::uint64_t cycles = 0;            // core cycles since reset (executed instructions, exception entries)
    std::uint64_t limit = 0;             // the run loop ends the chunk once cycles reaches this
    std::uint64_t chunkEnd = 0;          // the chunk's end as planned (the next event or the target)
    std::uint64_t executed = 0;          // instructions since reset
    std::uint64_t loadStoreEnd = ~0ull;  // cycles when the last single load or store ended (pipelining)
    std::uint64_t stepLimit = ~0ull;     // a step: executed may not pass this
    Cycles now() const { return base + cycles; }
    void syncClock();         // the board's clock to the current cycle
    void syncClockForCore();  // the same where only the core looks next: unwatched edges may stay behind
    void syncClockFor(const Peripheral& block);  // the same before an access to `block`
    void stopSoon();                             // end the chunk after the executing instruction
    void clampToNextEvent();                     // after a model call: an earlier event ends the chunk sooner
    Emulator::StopReason run(Time target);
    // The checked loop, and the observed forms (run.cpp); the plain loop (plain_loop.cpp).
    template <bool Checked, bool Observed>
    void execute();
    // publishLabels: only make the labels' addresses known, which Core::Core does first.
    void executePlain(bool publishLabels = false);
    // The plain loop's label for a decoded instruction (in flash, or elsewhere), and the one of
    // an entry not decoded.
    static const void* plainLoopLabel(const Instruction& in, bool inFlash);
    static const void* notDecodedLabel();
    std::uint32_t executeInIt(const Instruction& in);  // with the IT block's condition applied
    void runChunk();
    bool stopAsked = false;  // stopSoon() in this chunk
    bool checked = false;    // the checked loop is running
    bool inItStep = false;   // executeInIt has advanced ITSTATE for the executing instruction
    bool stopBeforeInstruction(const Instruction& in);  // the checked loop's look before each instruction
    void finishAbort();                                 // after an InstructionAbort: the fault
    void abandonInstruction();                          // after a model's exception: the run ends
    bool running = false;
    bool stopRequested = false;                // requestStop(): the run returns Requested
    std::optional<std::uint32_t> stopAddress;  // runToAddress
    std::optional<FaultCause> pendingFault;
    std::exception_ptr error;  // a model's exception, rethrown by the run
    bool checkedRun() const;   // the next chunk needs the checked loop

    // ---------------------------------------------------------------- exceptions (exceptions.cpp)
    void enterException(unsigned exception, std::uint32_t returnAddress);
    void returnFromException(std::uint32_t excReturn);
    void takePendingException();
    bool pendingCanPreempt() const;
    void branchToHandler(unsigned exception, std::uint32_t returnAddress);
    void resetCore();
    void systemReset();
    // BXWritePC: a branch that takes the Thumb state from bit 0, or an exception return.
    void branchExchange(std::uint32_t target);
    bool exceptionReturn(std::uint32_t target) const { return handlerMode() && (target >> 28) == kExcReturnSpace; }
    // A BXWritePC that is a plain branch to Thumb code: the branch goes to target & ~1.
    bool plainBranchTarget(std::uint32_t target) const { return (target & 1u) && !exceptionReturn(target); }
    std::uint64_t exceptionsTaken = 0;

    // ---------------------------------------------------------------- faults (faults.cpp)
    void takeFault(const FaultCause& cause, std::uint32_t faultPc);
    void deliverFault(const FaultCause& cause, std::uint32_t faultPc, unsigned handler, int priority);
    void lockUp(const FaultCause& cause, std::uint32_t faultPc);
    void supervisorCall();
    void breakpointInstruction();
    [[noreturn]] void undefined();  // UsageFault UNDEFINSTR
    [[noreturn]] void noCoprocessor(unsigned number);
    // FP instructions check this first: CPACR's grant, the lazy FP state, CONTROL.FPCA.
    void fpUse() {
        if (fpGate) [[unlikely]]
            fpUseSlow();
    }
    void fpUseSlow();
    void updateFpGate();
    void preserveFpState();
    bool fpGate = true;  // the FPU is disabled, lazy preservation is pending, or FPCA is to be set
    bool fpuEnabled = false;
    bool unalignTrap = false;  // CCR.UNALIGN_TRP
    bool divideTrap = false;   // CCR.DIV_0_TRP
    void updateTraps();
    std::vector<Emulator::Fault> faults;
    std::optional<Emulator::Fault> lockup;
    bool resetRequested = false;
    std::uint64_t resets = 0;
    Signal<> resetRequests;

    // ---------------------------------------------------------------- the exclusive monitor
    // The local monitor: LDREX opens it for its address; STREX there succeeds while it is open.
    bool exclusiveOpen = false;
    std::uint32_t exclusiveAddress = 0;
    void clearExclusiveMonitor() { exclusiveOpen = false; }

    // ---------------------------------------------------------------- sleep (sleep.cpp)
    Emulator::Sleep sleep = Emulator::Sleep::Awake;
    bool eventRegister = false;
    std::uint64_t exceptionsSeen = 0;
    void waitForInterrupt();
    void waitForEvent();
    void noteWakeEvents();
    void sleepUntil(Time target);
    void wakeAtReset();

    // ---------------------------------------------------------------- observation (trace.cpp)
    // With an observer set, chunks run in the observed loops: an instruction whose next address
    // is not the one after it ends the open block, which becomes an event in the buffer.
    ExecutionObserver* observer = nullptr;
    struct Trace {
        static constexpr std::size_t kEvents = 2048;  // handed over when full
        // events[0] is a spare that no block matches; the batch is from events[1] on.
        std::vector<ExecutionEvent> events;
        std::size_t used = 1;
        std::uint32_t blockStart = 0;  // the open block's first instruction
        std::uint32_t resume = 0;      // where it goes on: pc as the last observed loop left it
        // The counters as the events so far have told them, with the costs of the deferred ones;
        // the clock's time when the core did not run (its sleep) as told so far.
        std::uint64_t executed = 0, cycles = 0;
        Cycles base = 0;
        // Events made inside an instruction (exception entry and return, loop passes counted) or
        // between two chunks: told after the block they end.
        std::vector<ExecutionEvent> deferred;
        // Pass folding: a loop's pass (the events from one transfer to its head to the next) that
        // equals the pass before it, event for event, is not written but counted; the passes
        // that repeated are told as one Repeat of that pass when one differs.
        struct Fold {
            static constexpr std::size_t kLongestPass = 256;  // events
            std::uint32_t target = 0;                         // the loop's head; 0: none followed
            std::size_t passStart = 0;                        // where the pass in progress begins in the buffer
            std::size_t reference = 0;                        // the last whole pass: [reference, reference + length)
            std::size_t length = 0;                           // 0: no pass to match, events are written as they come
            std::size_t matched = 0;    // events of the pass in progress that equal the reference's
            std::uint64_t repeats = 0;  // whole passes that equalled it
        };
        Fold fold;
    };
    Trace trace;
    void setObserver(ExecutionObserver* newObserver);
    // The executing instruction, ending at `end`, sent control to `next`. A block that ran
    // again right after itself (a loop of one block) adds to its event.
    [[gnu::always_inline]] void noteTransfer(std::uint32_t end, std::uint32_t next) {
        ExecutionEvent& last = trace.events[trace.used - 1];  // the slot before the first is a spare
        if (!trace.deferred.empty()) [[unlikely]] {
            endBlock(ExecutionEvent::Kind::Block, end, next);
        } else if (last.start == trace.blockStart && last.end == end && last.kind == ExecutionEvent::Kind::Block &&
                   !last.call && trace.fold.length == 0) {
            ++last.times;
            last.sp = r[kSp];
            last.call = r[kLr] == (end | 1u);
            last.instructions += executed - trace.executed;
            last.cycles += cycles - trace.cycles;
        } else {
            commitTrace({.kind = ExecutionEvent::Kind::Block,
                         .call = r[kLr] == (end | 1u),
                         .start = trace.blockStart,
                         .end = end,
                         .sp = r[kSp],
                         .instructions = executed - trace.executed,
                         .cycles = cycles - trace.cycles,
                         .times = 1},
                        next);
        }
        trace.executed = executed;
        trace.cycles = cycles;
        trace.blockStart = next;
    }
    // An event to tell (`next`: where a Block sent control). While a pass is being matched, an
    // event equal to the one the reference pass has there is counted, not written.
    void commitTrace(const ExecutionEvent& event, std::uint32_t next) {
        Trace::Fold& f = trace.fold;
        if (f.length != 0) {
            const ExecutionEvent& expected = trace.events[f.reference + f.matched];
            if (event.kind == expected.kind && event.start == expected.start && event.end == expected.end &&
                event.sp == expected.sp && event.call == expected.call && event.exception == expected.exception &&
                event.instructions == expected.instructions && event.cycles == expected.cycles &&
                event.times == expected.times) [[likely]] {
                if (++f.matched == f.length) {
                    f.matched = 0;
                    ++f.repeats;
                }
                return;
            }
            unfoldTrace();
        }
        writeTrace(event, next);
    }
    void writeTrace(const ExecutionEvent& event, std::uint32_t next);
    void unfoldTrace();  // writes what folding held back: the passes repeated, the pass in progress
    void endBlock(ExecutionEvent::Kind kind, std::uint32_t end, std::uint32_t next = 0);  // then the deferred events
    // An event told after the open block ends; the instructions and cycles it carries are left
    // out of the block's.
    void deferTrace(const ExecutionEvent& event);
    void noteSleep();    // between chunks: the time the core did not run, told after the open block
    void resumeTrace();  // at an observed loop's start: a block left elsewhere ends there
    void cutTrace();     // between two instructions: the open block ends at pc
    void deliverTrace();
    void flushTrace();  // everything up to the last instruction, to the observer

    // ---------------------------------------------------------------- semihosting (semihosting.cpp)
    bool semihosting = false;
    std::optional<int> exitStatus;
    Signal<std::string_view> semihostingOutput;
    bool semihostingCall();  // BKPT 0xAB with semihosting on

    // ---------------------------------------------------------------- counted loops (counted_loops.cpp)
    bool loopCounting = true;
    std::uint64_t counted = 0;  // instructions of loop passes counted at once
    bool countedLoopAt(std::uint32_t address) const;
    std::uint32_t runCountedLoop(const Instruction& in);
    // Pass replay (pass_replay.cpp): at a loop's branch back, a pass that stored nothing,
    // reached no model and took no exception, and left the state as it found it (or counted one
    // register down to its BNE), repeats until the chunk ends (or the count runs out).
    struct PassReplay {
        std::uint32_t head = 0;  // the loop head under observation; 0: none
        std::uint64_t executed = 0, cycles = 0, stores = 0, accesses = 0, exceptions = 0;
        std::vector<std::uint32_t> state;
        unsigned misses = 0;
    };
    PassReplay replay;
    std::uint64_t stores = 0;  // stores made, of any kind
    void noteBackEdge(const Instruction& branch);
    std::vector<std::uint32_t> replayState() const;

    // ---------------------------------------------------------------- idle skipping (idle_skip.cpp)
    bool idleSkipping = true;
    std::uint64_t changes = 0;             // model accesses that may have changed the model
    std::uint64_t peripheralAccesses = 0;  // accesses that reached a model
    std::uint64_t skipped = 0;
    IdleProbe idle;
    bool idleProbing() const { return idleSkipping && !debugNeedsEveryAccess(); }
    void noteModelAccess(std::uint32_t address, std::uint32_t value, bool write, bool changesNothing);
    IdleProbe::Anchor& anchorFor(std::uint32_t address, bool write);
    void probeIdle();
    void keepOverwritten(std::uint32_t address, unsigned size, std::uint32_t value);
    bool sramAsAtSnapshot();
    std::vector<std::uint32_t> loopState() const;

    // ---------------------------------------------------------------- debugging (debug.cpp)
    std::vector<std::uint32_t> breakpoints;  // sorted
    WatchRanges watchpoints;
    bool breakpointAt(std::uint32_t address) const;
    void checkWatch(std::uint32_t address, unsigned size, Emulator::Access access);
    bool debugNeedsEveryAccess() const { return stepping || watchLoads || watchStores; }
    void noteStepDone();
    struct CaughtFault {
        FaultCause cause;
        std::uint32_t pc;
        unsigned handler;
        int priority;
    };
    std::optional<std::pair<std::uint32_t, std::uint64_t>> breakpointSkip;
    bool stepping = false;
    std::uint64_t stepExecuted = 0;
    std::uint64_t stepExceptions = 0;
    bool faultCatch = false;
    std::optional<CaughtFault> caughtFault;
    std::optional<Emulator::DebugStop> debugStop;

    // ---------------------------------------------------------------- the start-up stack
    std::uint32_t stackBase = 0;
    std::uint32_t stackBytes = 0;
    bool hasStack = false;
    std::uint32_t resetHandlerBase = 0;
    std::uint32_t resetHandlerSize = 0;
    std::optional<std::uint32_t> lowWater;

    std::vector<Subscription> subscriptions;
    // A model's access that faulted: the system control space refused it (unprivileged), or
    // the model reported it on the bus (a reserved offset). Taken once the model returns.
    bool deniedAccess = false;
    std::uint32_t deniedAddress = 0;
    bool deniedWrite = false;
    std::optional<BusFault> reportedFault;
    void checkModelFault();
};

}  // namespace sim
