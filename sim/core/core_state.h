#pragma once
// Internal state of the emulator core shared by its parts: memory and peripheral mapping
// (memory_map.cpp), exception entry and return (exceptions.cpp) and the run loop (emulator.cpp).
#include <unicorn/unicorn.h>

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/bus/bus.h"
#include "sim/core/emulator.h"
#include "sim/core/watch_ranges.h"
#include "sim/events/signal.h"

namespace sim {

class Board;
class SystemControlSpace;

inline constexpr std::uint32_t kXpsrThumb = 1u << 24;  // T bit of the xPSR
inline constexpr std::uint32_t kIpsrMask = 0x1FF;      // IPSR: the active exception, 0 in Thread mode

inline void check(uc_err result, const char* what) {
    if (result != UC_ERR_OK) throw EmulatorError(std::string(what) + ": " + uc_strerror(result));
}

// Several registers of `engine` through one call of Unicorn's, which costs about as much as one
// of a single register; written in the order given.
template <std::size_t N>
std::array<std::uint32_t, N> readRegisters(uc_engine* engine, std::array<int, N> regs) {
    std::array<std::uint32_t, N> values{};
    std::array<void*, N> pointers{};
    for (std::size_t i = 0; i < N; ++i) pointers[i] = &values[i];
    check(uc_reg_read_batch(engine, regs.data(), pointers.data(), static_cast<int>(N)), "reading registers");
    return values;
}
template <std::size_t N>
void writeRegisters(uc_engine* engine, std::array<int, N> regs, std::array<std::uint32_t, N> values) {
    std::array<void*, N> pointers{};
    for (std::size_t i = 0; i < N; ++i) pointers[i] = &values[i];
    check(uc_reg_write_batch(engine, regs.data(), pointers.data(), static_cast<int>(N)), "writing registers");
}

// Detects a polling loop that is idle until the next clock event, so that its iterations up to
// that event can be counted without being executed. The machine's state is the core's registers,
// SRAM and the models' state. A period of the loop runs from one access of its anchor (a model
// register accessed by the same instruction every pass) to the next; when one period brings every
// register and every byte of SRAM back to what it was and makes only model accesses that change
// nothing, with no clock event inside it (one that was may have changed a page image, such as a
// GPIO port's, that the loop reads without the model seeing it), each further period up to a clock
// event is the same, and counting them gives exactly the state and time that running them would.
// A model access changes nothing when the model vouches for it (Peripheral::readIsSteady,
// writeChangesNothing); any other counts as a change. SRAM may change within a period (stack
// frames of different calls share their slots) as long as it is back at the period's end.
// Periods are compared by their length, their number of model accesses, a fingerprint of those
// accesses (address, value, read or write) and the absence of changes before a closer look; that
// look, one period long, compares the registers and the SRAM words stored meanwhile.
struct IdleProbe {
    enum class Stage { Watching, Snapshot, Confirm };
    static constexpr unsigned kRepeats = 8;      // matching periods in a row before a closer look
    static constexpr unsigned kMaxBackoff = 10;  // a failed look doubles the repeats needed, up to 2^10 times
    // Anchors followed at once: a loop's several access sites, or a register accessed at two
    // places, each have their own.
    static constexpr std::size_t kAnchors = 4;
    // An anchor not accessed for this many instructions is the first to give its place up: the
    // sites of the code that ran before the loop (its set-up, an earlier loop) go soon.
    static constexpr std::uint64_t kStaleInstructions = 1 << 10;

    // An access site: the instruction and the register it accesses.
    struct Anchor {
        std::uint32_t pc = 0;
        std::uint32_t address = 0;
        bool write = false;
        bool used = false;
        std::uint32_t value = 0;        // at its last access
        std::uint64_t at = 0;           // executed instructions at its last access
        std::uint64_t changes = 0;      // changes counted by then
        std::uint64_t accesses = 0;     // model accesses counted by then
        std::uint64_t period = 0;       // instructions from the access before to the last
        std::uint64_t perPeriod = 0;    // model accesses in that period, the last one included
        std::uint64_t fingerprint = 0;  // of those accesses
        std::uint64_t running = 0;      // fingerprint of the accesses since its last access
        unsigned repeats = 0;           // periods in a row that matched the one before
        unsigned hits = 0;              // accesses since it took its place, up to kRepeats
    };

    Stage stage = Stage::Watching;
    std::array<Anchor, kAnchors> anchors{};
    unsigned failures = 0;
    // The closer look: the anchor, and the loop head and state one instruction after its access.
    std::size_t anchor = 0;
    std::uint32_t pc = 0;
    std::uint64_t period = 0;
    std::uint64_t snapshotAt = 0;
    std::uint64_t snapshotChanges = 0;
    unsigned snapshotRepeats = 0;
    std::vector<std::uint32_t> registers;
    // SRAM words as they were before the look's stores that changed them, oldest first; a look
    // that stores more words than the limit fails.
    struct Overwritten {
        std::uint32_t offset;
        std::uint32_t word;
    };
    static constexpr std::size_t kMaxOverwritten = 4096;
    std::vector<Overwritten> overwritten;
    bool overflowed = false;
};

// Why the core must take a fault before the next instruction. The CFSR bits name the fault's
// handler (MemManage, BusFault or UsageFault, escalated to HardFault when that cannot run); a
// cause without CFSR bits goes to HardFault directly.
struct FaultCause {
    std::string text;
    std::uint32_t cfsr;                       // CFSR bit(s) that describe it
    std::optional<std::uint32_t> busAddress;  // BFAR for data bus errors
    // The instruction that faulted, when the emulator ran past it: a peripheral model's access
    // completes inside Unicorn and the core can only stop before the next instruction.
    std::optional<std::uint32_t> pc = std::nullopt;
    std::optional<std::uint32_t> memAddress = std::nullopt;  // MMFAR for data access violations
    std::uint32_t hfsr = 0;                                  // HardFault causes of their own: VECTTBL, DEBUGEVT
    std::uint32_t dfsr = 0;
};

struct Emulator::Impl {
    Impl(Board& board, const ElfImage& image, std::uint64_t sramSeed);
    ~Impl();

    // The start of a peripheral page whose reads come straight from its image (GPIO ports).
    struct ImagePage {
        Impl* core;
        const Bus::Region* region;
        std::uint32_t* image;
        std::uint32_t bytes;  // how much of the page the image covers, from its start
        bool mappedReadable;  // protection currently in Unicorn
    };
    // A peripheral page, or the part of one after its image, served by uc_mmio_map callbacks.
    struct MmioPage {
        Impl* core;
        const Bus::Region* region;
        std::uint32_t start;  // offset in the page of the first byte served
        std::uint32_t size;
    };
    // A word of an image page that a store overwrote raw, and what the model had put there.
    struct Restore {
        std::uint32_t* word;
        std::uint32_t value;
    };

    // --- memory_map.cpp
    void mapMemory(std::uint64_t sramSeed);
    void mapPeripherals();
    // --- bit_band.cpp: the bit-band aliases of SRAM and peripherals, and the ROM region
    void mapAliases();
    void loadImage();
    void applyProtections();  // image pages of gated-off ports become UC_PROT_NONE
    void restoreImageWords();
    void noteStackWrite(std::uint32_t address);
    void noteStore(std::uint32_t address);  // a store by the instruction at instructionAddress
    // Before a store of `size` bytes of `value` (from its lowest byte) to SRAM lands.
    void noteSramStore(std::uint32_t address, unsigned size, std::uint64_t value) {
        if (idle.stage == IdleProbe::Stage::Confirm) keepOverwritten(address, size, value);
    }
    bool inSram(std::uint32_t address, std::uint32_t size) const;
    std::uint16_t fetchHalf(std::uint32_t address) const;  // 0 outside flash and SRAM

    // --- exceptions.cpp
    // Stacks a frame and enters the handler of `exception`; returnAddress is the stacked PC.
    void enterException(unsigned exception, std::uint32_t returnAddress);
    void returnFromException(std::uint32_t excReturn);
    // The priority the core runs at: the highest active exception's group priority, raised by
    // BASEPRI, PRIMASK and FAULTMASK.
    int executionPriority() const;
    // Takes the pending exception that may preempt now; otherwise, when only a mask register
    // holds it back, arranges to notice when the mask changes.
    void takePendingException();
    bool pendingCanPreempt() const;
    void makePrivileged();  // clears CONTROL.nPRIV so that the core may set the banked registers
    bool makePrivileged(std::uint32_t xpsr, std::uint32_t control);  // the same from those values; true: it did
    // Core reset: registers from the vector table at address 0.
    void resetCore();
    // The word of the vector table at address, if it lies in flash or SRAM.
    std::optional<std::uint32_t> vectorAt(std::uint32_t address) const;
    // PC from the vector of `exception`; a vector read that faults becomes HardFault (VECTTBL).
    void branchToHandler(unsigned exception, std::uint32_t returnAddress);
    // Reset of the core and the system control space; SRAM keeps its contents.
    void systemReset();

    // --- faults.cpp
    void takeFault(const FaultCause& cause, std::uint32_t pc);
    // The rest of takeFault once the handler is chosen: lockup, or entry to the handler.
    void deliverFault(const FaultCause& cause, std::uint32_t pc, unsigned handler, int priority);
    // SVCall, or HardFault when the current priority does not let SVCall run.
    void supervisorCall(std::uint32_t returnAddress);
    void lockUp(const FaultCause& cause, std::uint32_t pc);
    // An exception Unicorn raised (its interrupt number) for the instruction at pc.
    void processorException(std::uint32_t number, std::uint32_t pc);
    bool fpInstructionAt(std::uint32_t address) const;
    // The peripheral region and the system region from 0xE0000000 never hold code.
    static bool executeNever(std::uint32_t address);
    // Checks made before each instruction while needsInstructionChecks(): FP use while CPACR
    // denies it, lazy FP state preservation, division by zero under CCR.DIV_0_TRP. True: the
    // instruction must not run (pendingFault says why).
    bool needsInstructionChecks() const;
    bool checkInstruction(std::uint32_t address);
    bool divisionByZeroAt(std::uint32_t address) const;
    void preserveFpState();

    // --- semihosting.cpp
    // A BKPT 0xAB request with semihosting on; false for any other BKPT.
    bool semihostingCall(std::uint32_t pc);
    std::optional<std::uint8_t> memoryByte(std::uint32_t address) const;  // flash or SRAM
    std::optional<std::uint32_t> memoryWord(std::uint32_t address) const;

    // --- idle_skip.cpp
    // Idle skipping looks for loops to count: the model accesses are followed only meanwhile.
    bool idleProbing() const { return idleSkipping && !debugNeedsPrecise(); }
    // Every access that reaches a model, once it is made: counts a change unless the model
    // vouched that it changes nothing, and follows the access sites as anchors.
    void noteModelAccess(std::uint32_t address, std::uint32_t value, bool write, bool changesNothing);
    IdleProbe::Anchor& anchorFor(std::uint32_t pc, std::uint32_t address, bool write);
    void probeIdle(std::uint32_t pc);                                                 // from the code hook
    void keepOverwritten(std::uint32_t address, unsigned size, std::uint64_t value);  // during the closer look
    bool sramAsAtSnapshot();  // every SRAM word stored during the closer look is back
    std::vector<std::uint32_t> loopState() const;

    // --- blocks.cpp
    // What the core needs to know of a translation block Unicorn is about to run.
    struct BlockInfo {
        // Why the fast engine leaves a block to the precise engine: always, or while CCR traps
        // what it holds (see fastStopMask).
        static constexpr std::uint8_t kSlow = 1 << 0;  // reached a peripheral model or faulted on the fast engine
        // A floating-point instruction, which the core may have to fault or preserve state for
        // first, or an access whose alignment the core checks (alignment.cpp).
        static constexpr std::uint8_t kPreciseOnly = 1 << 1;
        static constexpr std::uint8_t kDivides = 1 << 2;    // an SDIV or UDIV: CCR.DIV_0_TRP
        static constexpr std::uint8_t kTrappable = 1 << 3;  // a load or store CCR.UNALIGN_TRP checks

        std::uint16_t size = 0;  // bytes, as Unicorn reported them; 0: not yet seen
        std::uint16_t instructions = 0;
        std::uint16_t lastOffset = 0;  // of its last instruction
        std::uint8_t fastStops = 0;
        // One of the four below: the block hook has more to do than count.
        bool extras = false;
        bool sev = false;                // holds a SEV
        bool loadsExclusive = false;     // holds an LDREX, LDREXB or LDREXH
        bool countingLoop = false;       // ADDS, CMP and a branch back to itself: see fastForwardLoop
        bool counterLoop = false;        // LDR, ADDS, STR to the same word and a branch back
        bool holdsIt = false;            // holds an IT instruction: the code hook follows its block
        bool alignedAccesses = false;    // holds an access that faults when unaligned (LDM, STRD, ...)
        bool trappableAccesses = false;  // holds one that faults when unaligned with CCR.UNALIGN_TRP set
    };
    BlockInfo blockAt(std::uint32_t address, std::uint32_t size);
    // ADDS Rc, #step; CMP Rc, Rl or #limit; B<cond> back to the ADDS.
    struct CountingLoop {
        int counter;        // Unicorn register
        int limitRegister;  // Unicorn register, or 0 for an immediate limit
        std::uint32_t limit;
        std::uint32_t step;
        unsigned condition;  // of the branch: one of these codes
        static constexpr unsigned kNe = 0x1, kCc = 0x3, kLs = 0x9, kLt = 0xB, kLe = 0xD;
    };
    std::optional<CountingLoop> countingLoopAt(std::uint32_t address) const;
    // LDR Rt, [address]; ADDS Rt, #step; STR Rt, [the same address]; B back to the LDR: a
    // counter in memory incremented for ever. The address is Rn + (Rm << shift) + offset.
    struct CounterLoop {
        int base;   // Unicorn register
        int index;  // Unicorn register, or 0 for none
        unsigned shift;
        std::uint32_t offset;
        std::uint32_t step;
        std::uint32_t size;  // bytes of the loop
    };
    std::optional<CounterLoop> counterLoopAt(std::uint32_t address) const;

    // --- it_blocks.cpp
    // The IT block the core is in, as far as the code hook has followed it: the code hook does
    // not run for an instruction whose condition fails, yet the chip spends a cycle on it, so the
    // core counts such instructions itself, and stacks the IT state when an exception comes
    // inside the block.
    struct ItBlock {
        std::uint32_t next = 0;  // the block's next instruction not yet counted
        std::uint8_t state = 0;  // ITSTATE for that instruction; 0: not in an IT block
        // The instruction whose code hook ran last in the block, and its ITSTATE: a run may stop
        // after its hook but before it executes.
        std::uint32_t last = 0;
        std::uint8_t lastState = 0;
    };
    // From the code hook, in a block with an IT instruction or while in an IT block: counts the
    // instructions skipped before `address`. True: the core must stop before `address`, an IT
    // instruction, to stop inside its block (runs with exits, see itExit).
    bool followIt(std::uint32_t address);
    // Before a run of the precise engine that starts inside an IT block: the exit where it must
    // stop inside the block, if it must.
    void planItExit(std::uint32_t start);
    // After a run of the precise engine stopped before `pc`: counts the instructions skipped
    // before it and keeps the state at it.
    void settleIt(std::uint32_t pc);
    void itFromXpsr(std::uint32_t pc);               // after a run of the fast engine, from Unicorn's xPSR
    std::uint32_t itBitsAt(std::uint32_t pc) const;  // xPSR IT bits to stack for a return to pc
    void itFromStackedXpsr(std::uint32_t xpsr, std::uint32_t pc);
    void leaveIt();
    // Where inside the IT block starting at `first` (with ITSTATE `state`) the run must stop,
    // if it must: at the end of the chunk, at the address a run goes to, at a breakpoint.
    std::optional<std::uint32_t> exitInIt(std::uint32_t first, std::uint8_t state, std::uint64_t before) const;
    std::uint32_t instructionSize(std::uint32_t address) const;

    // --- it_engine.cpp
    struct ItEngine {
        // Room for a copy: the IT, the up to three instructions of its block before a stop, the BKPT.
        static constexpr std::uint32_t kSlotHalves = 8;
        static constexpr std::uint32_t kSlots = 64;  // a 1 KB page of them
        uc_engine* uc = nullptr;
        std::uint16_t* page = nullptr;  // host memory behind its one page
        bool stopped = false;           // the run ended at the copy's BKPT
    };
    void openItEngine();
    void closeItEngine();
    // Instead of a run of the precise engine from the IT instruction at `start` to `exit` inside
    // its block. False, with nothing changed, when the instructions before the exit do more than
    // compute in registers or the precise engine must see them (debugger, fast engine off).
    bool runItCopy(std::uint32_t start, std::uint32_t exit);

    // --- alignment.cpp
    // The instruction at address accesses memory at an address that must be aligned: always, or
    // while CCR.UNALIGN_TRP is set (always false).
    bool accessNeedsAlignment(std::uint32_t address, bool always) const;
    // The UNALIGNED fault the instruction at address takes, as the registers stand, if it does.
    std::optional<FaultCause> alignmentFaultAt(std::uint32_t address) const;
    // From the code hook in a block with such accesses: true when the instruction must fault
    // instead of running.
    bool alignmentStop(std::uint32_t address);

    // --- exclusive_monitor.cpp
    // Clears the local exclusive monitor, as exception entry and return do, if an exclusive load
    // may have set it since it was last cleared.
    void clearExclusiveMonitor();

    // --- sleep.cpp
    enum class Hint { Nop, Yield, Wfe, Wfi, Sev };
    std::optional<Hint> hintAt(std::uint32_t address, std::uint32_t& size) const;
    // When the instruction at `address` is a hint that left PC at `pc`, acts on it and says so.
    bool hintEndsAt(std::uint32_t address, std::uint32_t pc);
    void executedHint(Hint hint);
    void noteWakeEvents();           // wakes a sleeping core when something woke it
    void sleepUntil(Cycles target);  // time on to the next clock event, at most to target
    void wakeAtReset();              // a reset ends the sleep and clears the event register

    // --- fast_engine.cpp
    struct FastEngine {
        struct Undo {
            std::uint32_t offset;  // in SRAM
            std::uint32_t word;
        };
        uc_engine* uc = nullptr;
        uc_context* context = nullptr;   // carries the CPU state between the engines
        uc_context* ownState = nullptr;  // each engine's state as opened, for closing
        uc_context* preciseOwnState = nullptr;
        std::vector<Undo> undo;     // SRAM words as they were before the run's stores
        std::uint32_t block = 0;    // the block being run
        bool violated = false;      // a block reached a model or faulted: the run is undone
        bool stopped = false;       // the block hook stopped it before a block
        std::uint8_t stopMask = 0;  // fastStopMask() for the run: CCR does not change during one
        std::uint32_t stoppedAt = 0;
    };
    void openFastEngine();
    void closeFastEngine();
    void fastViolation();
    // A busy-wait loop that only counts in a register: passes it would make before the chunk
    // ends, and before the one that leaves it, are counted and their effect on the register
    // applied at once. Returns the passes.
    std::uint64_t fastForwardLoop(std::uint32_t address);
    // The same for a counter loop in SRAM: passes before the chunk ends add to the word at once.
    std::uint64_t fastForwardCounter(std::uint32_t address);
    bool fastAllowed() const;
    // The BlockInfo::fastStops bits that leave a block to the precise engine as CCR stands.
    std::uint8_t fastStopMask() const;
    bool runFast();         // on to the end of the chunk if it can; true when the chunk is done
    void stateToPrecise();  // the CPU state to the precise engine, for it to run
    // From the precise engine's block hook: stops it before this block for the fast engine to
    // go on, once the core has left peripheral models alone for a while.
    bool handBackToFast(std::uint32_t address, const BlockInfo& info);

    // --- emulator.cpp
    Cycles cyclesFor(std::uint64_t instructions) const;
    std::uint64_t instructionsToReach(Cycles when) const;
    void syncClock();                        // board clock up to the exact time of the current instruction
    void stopSoon();                         // stop before the next instruction
    void stopBefore(std::uint32_t address);  // from the code hook of the instruction at address
    // After a model call during a chunk: a newly scheduled earlier event ends the chunk sooner.
    void clampBudgetToNextEvent();
    bool atCheckpoint(std::uint32_t address);  // true: stopped before this instruction
    void updateCheckpoint();
    void fail(std::exception_ptr error);
    void serviceCore(uc_err result);
    StopReason run(Cycles target);

    std::uint32_t read(int reg) const;
    void write(int reg, std::uint32_t value);
    // Several registers of the engine that holds the CPU state, in one call.
    template <std::size_t N>
    std::array<std::uint32_t, N> read(std::array<int, N> regs) const {
        return readRegisters(live, regs);
    }
    template <std::size_t N>
    void write(std::array<int, N> regs, std::array<std::uint32_t, N> values) {
        writeRegisters(live, regs, values);
    }

    Board& board;
    SystemControlSpace& scs;
    const ElfImage& image;
    uc_engine* uc = nullptr;
    // The engine that holds the CPU state, where registers are read and written: the precise
    // engine, or the fast one from a run of it until the precise engine runs again.
    uc_engine* live = nullptr;
    std::uint8_t* flash = nullptr;  // host memory behind the flash and SRAM mappings
    std::uint8_t* sram = nullptr;
    std::vector<std::unique_ptr<ImagePage>> imagePages;
    std::vector<std::unique_ptr<MmioPage>> mmioPages;
    // The core's listeners on the board's models; they end with the core.
    std::vector<Subscription> subscriptions;

    Cycles base = 0;                       // clock time at reset
    std::uint64_t executed = 0;            // instructions executed since reset
    std::uint32_t instructionAddress = 0;  // of the instruction now executing
    std::uint64_t checkpoint = 0;          // the code hook takes its slow path once executed reaches this
    std::uint64_t budgetEnd = 0;           // the current chunk stops after this many instructions

    std::vector<Restore> restores;
    bool protectionsDirty = false;
    bool stopRequested = false;        // requestStop(): the run returns Requested
    bool stopRequestedByCore = false;  // the core must act before the next instruction
    bool running = false;              // inside uc_emu_start
    // The code hook asked Unicorn to stop before the instruction at stopIssuedAt. Inside an IT
    // block Unicorn 2.0.1 defers the stop to the block's last instruction, so the hook can run
    // again: the instruction it was to stop before has then run and is counted after all. Stops
    // the core knows of ahead (the end of the chunk, a run's address) are made exact with an
    // exit instead (itExit).
    bool stopIssued = false;
    std::uint32_t stopIssuedAt = 0;
    ItBlock it;
    bool monitorMayBeSet = false;  // a block with an exclusive load ran since the monitor was cleared
    // Where the core runs a CLREX of its own, mapped only meanwhile: the last page of the external
    // RAM region, which this chip does not decode (and Unicorn executes only below the system
    // region); the code and block hooks end below it.
    static constexpr std::uint32_t kScratchPage = 0x9FFFFC00;
    bool itInBlock = false;         // the translation block running on the precise engine holds an IT instruction
    bool alignmentInBlock = false;  // it holds accesses whose alignment the code hook checks
    // A run that starts at the IT instruction at itExitFrom ends at itExit, inside its block:
    // Unicorn stops there exactly, with the IT state kept, at an exit address uc_emu_start is given.
    std::optional<std::uint32_t> itExit;
    std::uint32_t itExitFrom = 0;
    bool watchPrimask = false;  // an exception waits for PRIMASK, FAULTMASK or BASEPRI to change
    bool fpuEnabled = false;
    std::optional<std::uint32_t> stopAddress;
    std::optional<FaultCause> pendingFault;
    std::optional<std::uint32_t> pendingInterrupt;  // Unicorn interrupt number raised in the last chunk
    std::exception_ptr error;

    bool idleSkipping = true;
    std::uint64_t changes = 0;             // model accesses that may have changed the model (see IdleProbe)
    std::uint64_t peripheralAccesses = 0;  // accesses that reached a model
    std::uint64_t skipped = 0;             // instructions counted by idle skipping

    Sleep sleep = Sleep::Awake;
    bool eventRegister = false;          // WFE's event register
    std::uint64_t exceptionsSeen = 0;    // exception entries the sleep logic has seen
    std::vector<BlockInfo> flashBlocks;  // by halfword of flash; SRAM code is decoded afresh each time

    FastEngine fast;
    ItEngine itEngine;
    // Instructions without a model access on the precise engine before it hands back to the fast
    // one: a loop that polls a model keeps to the precise engine rather than switching every pass.
    static constexpr std::uint64_t kQuietInstructions = 1000;
    static constexpr std::uint32_t kSramCodePage = 0x400;  // Unicorn's page on ARM
    bool fastEnabled = true;
    std::uint64_t fastExecuted = 0;   // instructions counted on the fast engine
    std::uint64_t forwarded = 0;      // of them, passes of busy-wait loops counted at once
    std::vector<bool> sramCodePages;  // 1 KB pages of SRAM the precise engine ran code from
    bool handedBack = false;          // the precise engine stopped for the fast one
    std::uint32_t handedBackAt = 0;   // before the block there
    std::uint64_t quietSince = 0;     // executed at the last model access on the precise engine
    std::uint64_t accessesSeen = 0;

    std::uint32_t stackBase = 0;  // pui32Stack, when the image has it
    std::uint32_t stackBytes = 0;
    bool hasStack = false;
    // ResetISR clears the zero-initialised data, the start-up stack included: its stores there
    // are that fill, not stack use.
    std::uint32_t resetHandlerBase = 0;
    std::uint32_t resetHandlerSize = 0;
    std::optional<std::uint32_t> lowWater;
    std::uint64_t exceptionsTaken = 0;
    // The EPSR T bit, which Unicorn cannot hold clear: false from a return or reset to an address
    // without it until the INVSTATE fault that follows is stacked.
    bool thumb = true;
    bool resetRequested = false;  // AIRCR.SYSRESETREQ: reset before the next instruction
    std::uint64_t resets = 0;
    bool semihosting = false;
    std::optional<int> exitStatus;  // the firmware ended the run through semihosting

    // --- debug.cpp
    struct CaughtFault {
        FaultCause cause;
        std::uint32_t pc;
        unsigned handler;
        int priority;
    };
    // A breakpoint lies in [address, address + size). Asked for every block: the common answers
    // come without a search.
    bool breakpointIn(std::uint32_t address, std::uint32_t size) const {
        if (breakpoints.empty() || address > breakpoints.back() || address + size <= breakpoints.front()) return false;
        return breakpointSearch(address, size);
    }
    bool breakpointSearch(std::uint32_t address, std::uint32_t size) const;
    // True: stop before the instruction at `address` for a breakpoint there.
    bool breakpointAt(std::uint32_t address);
    void watchpointHit(std::uint32_t address, unsigned size, Access access);
    // The watchpoint that an access of `size` bytes at `address` triggers, if any.
    const WatchRanges::Range* watched(std::uint32_t address, unsigned size, Access access) const {
        return watchpoints.find(address, size, access);
    }
    // One hook of `type` over the whole address space while `wanted`, none otherwise.
    void hookAccesses(std::optional<uc_hook>& hook, int type, bool wanted);
    // A step, and a watchpoint on reads, keep the run on the precise engine and off idle
    // skipping: they must see every instruction and every load. A write watchpoint needs
    // neither: the fast engine gives a watched store to the precise engine, and a loop that
    // stores into its range halts in its first pass, before idle skipping could count it.
    // Breakpoints are checked a block at a time.
    bool debugNeedsPrecise() const { return stepping || watchesReads; }
    // At the top of the run loop: a step that is done becomes a debug stop.
    void noteStepDone();
    std::vector<std::uint32_t> breakpoints;  // sorted
    WatchRanges watchpoints;
    std::optional<uc_hook> readHook, writeHook;  // the precise engine's, which consult watchpoints
    bool watchesReads = false;                   // a watchpoint for reads (or any access) is set
    bool breakpointBlock = false;                // the block now running holds a breakpoint
    // The instruction a resume starts with runs even where a breakpoint is: at this PC, while
    // this many instructions have executed.
    std::optional<std::pair<std::uint32_t, std::uint64_t>> breakpointSkip;
    bool stepping = false;
    std::uint64_t stepExecuted = 0;  // executed and exceptionsTaken when the step began
    std::uint64_t stepExceptions = 0;
    bool faultCatch = false;
    std::optional<CaughtFault> caughtFault;
    std::optional<DebugStop> debugStop;
    Signal<std::string_view> semihostingOutput;
    Signal<> resetRequests;
    std::vector<Fault> faults;
    std::optional<Fault> lockup;

    // Last: it is large, and the hooks that run for every instruction, block and store look only
    // at its stage.
    IdleProbe idle;
};

}  // namespace sim
