#pragma once
// The Cortex-M4F core of the board: runs a firmware image against the board model on an
// execution core of its own (docs/core.md): ARMv7E-M Thumb-2 with the FPv4-SP FPU, exception
// entry and return, faults with their status, and the cycles of each instruction from the
// Cortex-M4 timing table. Flash and SRAM are plain memory; every peripheral page is served by
// its model on the board's bus, at the cycle of the access.
//
// Time is counted from executed instructions' cycles only (core/cycle_model.h), so two runs of
// one image with the same inputs reach the same state at the same simulated time.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "board/regs/memory_map.h"
#include "sim/elf/elf_image.h"
#include "sim/events/signal.h"
#include "sim/time/clock.h"

namespace sim {

class Board;
class ExecutionObserver;
struct Core;

class Emulator {
public:
    static constexpr std::uint32_t kFlashBase = FLASH_BASE;
    static constexpr std::uint32_t kFlashSize = FLASH_SIZE;
    static constexpr std::uint32_t kSramBase = SRAM_BASE;
    static constexpr std::uint32_t kSramSize = SRAM_SIZE;
    static constexpr std::uint64_t kDefaultSramSeed = 0x5EED'CAFE'F00D'BEEFull;

    enum class Reg {
        R0,
        R1,
        R2,
        R3,
        R4,
        R5,
        R6,
        R7,
        R8,
        R9,
        R10,
        R11,
        R12,
        SP,
        LR,
        PC,
        XPSR,
        MSP,
        PSP,
        PRIMASK,
        CONTROL,
        BASEPRI,
        FAULTMASK
    };
    // r0-r12, sp, lr, pc, xpsr: the state two deterministic runs must agree on.
    using CoreRegisters = std::array<std::uint32_t, 17>;

    // A fault the core took or the one that locked it up.
    struct Fault {
        Time at;            // simulated time of the fault
        std::uint32_t pc;   // address of the instruction that faulted: the PC of its frame
        std::string cause;  // e.g. "undefined instruction", "write of ... to flash at 0x..."
        // The handler it entered (HardFault, MemManage, BusFault, UsageFault); for a lockup the
        // exception that was active when it happened.
        unsigned exception = 0;
    };

    // The fault status registers of the system control space.
    struct FaultStatus {
        std::uint32_t cfsr, hfsr, dfsr, mmfar, bfar;
        bool mmfarValid() const;
        bool bfarValid() const;
    };

    // Whether the core sleeps in WFI or WFE, waiting for an exception or an event.
    enum class Sleep { Awake, Wfi, Wfe };

    enum class StopReason {
        Target,     // simulated time reached the requested time
        Address,    // execution reached the requested address (runToAddress)
        Requested,  // requestStop() was called
        LockedUp,   // a fault in HardFault or NMI: the core stops for good
        Exited,     // the firmware ended the run through semihosting (exitStatus())
        Debug,      // a breakpoint, watchpoint, step, fault catch or debugger's stop (debugStop())
    };

    // Why the core halted for the debugger.
    enum class Access { Read, Write, Either };
    struct DebugStop {
        enum class Kind {
            Breakpoint,   // before the instruction at `address`
            Watchpoint,   // after an access of `address` that a watchpoint for `access` covers
            Step,         // one instruction executed (or a caught fault's handler entered)
            Interrupted,  // requestDebugStop()
            Fault,        // a fault about to enter its handler (or lock the core up), on the faulting instruction
        };
        Kind kind;
        std::uint32_t address = 0;
        Access access = Access::Read;
    };

    // Maps memory and the board's peripherals, loads the image and takes the initial stack
    // pointer and the reset address from its vector table, as the processor does at reset.
    // SRAM starts filled from a PRNG seeded with sramSeed, not zeroed, so start-up code that
    // fails to copy or clear memory shows at once. Simulated time continues from the board's
    // Clock. The board must outlive the emulator, keep its bus regions as they are, and serve
    // one emulator only (its system control space is not reset here).
    Emulator(Board& board, ElfImage image, std::uint64_t sramSeed = kDefaultSramSeed);
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Runs until the board's Clock reaches `when` (absolute), the core locks up or a stop is
    // requested. Clock events run at their exact times in between; a peripheral model called
    // from the firmware sees Clock::now() at the exact time of the access. An exception thrown by
    // a model (e.g. a strict bus's BusError) ends the run and is rethrown here.
    StopReason runUntil(Time when);
    StopReason runFor(Time duration);
    // Runs until the next instruction to execute is at `address` (Thumb bit ignored), for at
    // most `timeout`. True when the address was reached.
    bool runToAddress(std::uint32_t address, Time timeout);
    // Idle skipping (on by default): a loop polling a peripheral register that cannot change
    // before the next clock event has its iterations up to that event counted, not executed.
    // Results are the same either way; only the host time differs.
    void setIdleSkipping(bool on);
    // Loop counting (on by default): the passes of a busy-wait loop (ADDS, CMP, branch back), of
    // the delay loop (SUBS, BNE back) and of a counter loop in SRAM (LDR, ADDS, STR, branch back)
    // up to the next clock event are counted and their effect applied instead of run. Results
    // are the same either way; only the host time differs.
    void setLoopCounting(bool on);
    std::uint64_t countedInstructions() const;  // counted in loops, part of instructions()
    std::uint64_t skippedInstructions() const;  // counted by idle skipping, part of instructions()
    std::uint64_t cycles() const;               // core cycles since reset
    // Ends the current run before the next instruction; for models and listeners called during
    // a run (same thread). Without a run in progress it ends the next one at once.
    void requestStop();

    // --- Debugging (core/debug.cpp). Stopping, stepping and inspecting never move simulated
    // time: a run that a debugger halts and resumes ends in the state of one that ran through.
    //
    // A breakpoint halts the core before the instruction at its address (Thumb bit ignored), as
    // often as it is reached; a watchpoint halts it after an access that touches its range
    // (SRAM, flash, peripherals). There is no limit on how many are set (the chip's FPB has six
    // instruction comparators and its DWT four data comparators). With the fault catch on, a
    // fault halts the core on the faulting instruction, its status registers already set,
    // before it enters the handler or locks up.
    void setBreakpoint(std::uint32_t address, bool present);
    void setWatchpoint(std::uint32_t address, std::uint32_t length, Access access, bool present);
    void setFaultCatch(bool on);
    // Ends the current run with StopReason::Debug (DebugStop::Interrupted) before the next
    // instruction; without a run in progress, the next one ends at once.
    void requestDebugStop();
    // Why the last run ended with StopReason::Debug; nullopt while the core is not halted.
    const std::optional<DebugStop>& debugStop() const;
    // Leaves the debug halt: the next run starts with the instruction at PC even where a
    // breakpoint is, delivers a caught fault, and with `step` halts again after one instruction.
    void resumeFromDebug(bool step);
    // Registers as the debugger writes them; FP registers by their double-precision pairs.
    void setReg(Reg r, std::uint32_t value);
    std::uint64_t fpDouble(unsigned n) const;  // d0-d15
    void setFpDouble(unsigned n, std::uint64_t value);
    std::uint32_t fpscr() const;
    void setFpscr(std::uint32_t value);
    // Memory as the debugger reads and writes it: flash, SRAM, the ROM region, and the
    // peripherals through their models; reads have no side effect (a FIFO is not popped). Both
    // stop at the first byte that cannot be accessed (nothing there, or a peripheral's clock off)
    // and return how many bytes were.
    std::size_t debugRead(std::uint32_t address, std::span<std::uint8_t> bytes) const;
    std::size_t debugWrite(std::uint32_t address, std::span<const std::uint8_t> bytes);

    // --- Observation, for line coverage and profiles (core/execution_observer.h). With an
    // observer set, the core tells it of every block of straight-line code it executes, of the
    // loop passes it counts at once and of exception entries and returns; without one (the
    // default) it records nothing and runs as fast as ever. Set or clear it between runs; null
    // clears it. The observer must outlive its use.
    void setObserver(ExecutionObserver* observer);
    // Hands the observer everything up to the last instruction executed, the open block
    // included; for a report, between runs.
    void flushObserver();
    // An instruction as the core decodes it: its size in bytes, its cycles from the timing table
    // (a taken conditional branch takes one more), and whether it is a conditional branch
    // (B<cond>, CBZ, CBNZ). nullopt outside flash and SRAM.
    struct InstructionInfo {
        std::uint8_t size;
        std::uint8_t cycles;
        bool conditionalBranch;
    };
    std::optional<InstructionInfo> instructionAt(std::uint32_t address) const;

    // Reset as the chip's system reset does it: the core takes its stack pointer and reset
    // address from the vector table again and the system control space (SysTick included)
    // returns to its reset values; flash and SRAM keep their contents, simulated time goes on.
    void reset();
    // Emitted between two instructions when the firmware requests a system reset
    // (AIRCR.SYSRESETREQ with its key). A listener resets the rest of the board and calls
    // reset(); with no listener doing so, the core resets itself after the signal.
    Signal<>& resetRequests();

    // Semihosting (BKPT 0xAB) as a debugger serves it: output requests are emitted here and an
    // exit request ends the run (StopReason::Exited). Off by default: a chip without a debugger
    // takes BKPT as a HardFault (HFSR.DEBUGEVT).
    void setSemihosting(bool on);
    Signal<std::string_view>& semihostingOutput();
    std::optional<int> exitStatus() const;  // the status the firmware exited with

    Time now() const;                    // simulated time: the board's Clock as of the last instruction
    std::uint64_t instructions() const;  // instructions executed since reset
    std::uint32_t pc() const;
    std::uint32_t reg(Reg r) const;
    CoreRegisters coreRegisters() const;
    // A word of flash or SRAM (little-endian); throws std::out_of_range elsewhere.
    std::uint32_t readWord(std::uint32_t address) const;

    const ElfImage& image() const { return image_; }
    std::string currentFunction() const;  // ELF symbol containing PC, "" if none
    // The core runs a fault handler: the active exception is HardFault, MemManage, BusFault or
    // UsageFault.
    bool inFaultHandler() const;
    bool inDefaultHandler() const;          // PC inside IntDefaultHandler or NmiSR
    unsigned activeException() const;       // IPSR: 0 in Thread mode
    std::uint64_t exceptionsTaken() const;  // exception entries since reset, faults included
    // Lowest address written inside the start-up stack `pui32Stack` (its extent as the image's
    // symbol gives it) since reset; nullopt when the image has no such symbol or nothing was
    // written there yet.
    std::optional<std::uint32_t> stackLowWater() const;
    std::optional<std::uint32_t> startupStackBytes() const;  // the symbol's size
    const std::vector<Fault>& faults() const;                // every fault handler entry, in order
    FaultStatus faultStatus() const;
    bool lockedUp() const;
    Sleep sleep() const;
    const std::optional<Fault>& lockup() const;  // why the core locked up

private:
    ElfImage image_;
    std::unique_ptr<Core> impl_;  // the core's state (core/core.h)
};

}  // namespace sim
