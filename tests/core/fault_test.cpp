// Faults: each kind ends in FaultISR through HardFault with a frame whose stacked PC is the
// faulting instruction, or in its own handler when that is enabled; a fault in HardFault or with
// FAULTMASK set locks the core up.
#include "board/regs/scb.h"
#include "tests/core/emulated_board.h"
#include "tests/images/fault_kinds.h"

namespace sim::test {
namespace {

struct FaultCase {
    const char* name;
    unsigned kind;         // selected on PB4-PB0, as the faults image reads them
    const char* cause;     // part of the recorded cause
    std::uint32_t cfsr;    // CFSR bit set
    bool stackedPcInMain;  // the stacked PC is an instruction of main
    bool dataAccess;       // the faulting instruction is a load or store
    std::uint32_t hfsr = HFSR_FORCED;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name << " (" << c.cause << ")"; }

// First halfword of a Thumb load or store of a register (LDR/STR and their byte, halfword and
// 32-bit forms).
bool loadOrStore(std::uint16_t first) {
    const unsigned top = first >> 12;
    return top == 0x5 || top == 0x6 || top == 0x7 || top == 0x8 || top == 0x9 || (first & 0xFE00) == 0xF800;
}

class Faults : public ::testing::TestWithParam<FaultCase> {};

constexpr unsigned kSelectPins = 5;

void select(EmulatedBoard& run, unsigned kind) {
    for (std::uint8_t pin = 0; pin < kSelectPins; ++pin) {
        Net& net = run.board->net({'B', pin});
        net.set(net.attach("fault selector"), (kind >> pin) & 1 ? Drive::High : Drive::Low);
    }
}

TEST_P(Faults, EndInFaultIsrThroughHardFault) {
    const FaultCase& c = GetParam();
    EmulatedBoard run("faults");
    select(run, c.kind);
    run.emu.runFor(milliseconds(1));

    EXPECT_EQ(run.word("faultKind"), c.kind);
    EXPECT_TRUE(run.emu.inFaultHandler());
    EXPECT_EQ(run.emu.activeException(), EXC_HARDFAULT);
    EXPECT_FALSE(run.emu.lockedUp()) << run.emu.lockup()->cause;
    ASSERT_EQ(run.emu.faults().size(), 1u);
    const Emulator::Fault& fault = run.emu.faults()[0];
    EXPECT_NE(fault.cause.find(c.cause), std::string::npos) << fault.cause;
    EXPECT_EQ(run.board->bus.read(CFSR) & c.cfsr, c.cfsr);
    EXPECT_EQ(run.board->bus.read(HFSR), c.hfsr);

    const std::uint32_t frame = run.emu.reg(Emulator::Reg::MSP);
    EXPECT_EQ(run.emu.readWord(frame + 6 * 4), fault.pc) << "stacked PC";
    if (c.stackedPcInMain) {
        EXPECT_EQ(run.emu.image().symbolAt(fault.pc), "main");
    }
    if (c.dataAccess) {
        const std::uint32_t word = run.emu.readWord(fault.pc & ~3u);
        EXPECT_TRUE(loadOrStore(static_cast<std::uint16_t>(word >> (8 * (fault.pc & 2)))))
            << "the stacked PC is the access itself, not the instruction after it";
    }
    EXPECT_EQ(run.emu.reg(Emulator::Reg::LR), 0xFFFFFFF9u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Faults,
    ::testing::Values(
        FaultCase{"UndefinedInstruction", kUndefinedInstruction, "undefined instruction", CFSR_UNDEFINSTR, true, false},
        FaultCase{"UnmappedLoad", kUnmappedLoad, "read of an address no peripheral serves at 0x30000000",
                  CFSR_PRECISERR | CFSR_BFARVALID, true, true},
        FaultCase{"FlashStore", kFlashStore, "to flash at 0x00000100", CFSR_PRECISERR, true, true},
        FaultCase{"FpuDisabled", kFpuDisabled, "CPACR", CFSR_NOCP, true, false},
        FaultCase{"UnclockedPort", kUnclockedPort, "clock is off", CFSR_PRECISERR, true, true},
        FaultCase{"UnclockedUart", kUnclockedUart, "read of a peripheral whose clock is off at 0x4000C018",
                  CFSR_PRECISERR, true, true},
        FaultCase{"UartBeforeItsClockSettled", kUartBeforeReady,
                  "read of a peripheral whose clock is off at 0x4000C018", CFSR_PRECISERR, true, true},
        FaultCase{"MaskedSupervisorCall", kMaskedSupervisorCall, "masks SVCall", 0, true, false},
        FaultCase{"ExcReturnInThreadMode", kExcReturnInThreadMode, "Thread mode", CFSR_IACCVIOL, false, false},
        FaultCase{"Breakpoint", kBreakpoint, "breakpoint", 0, true, false, HFSR_DEBUGEVT},
        FaultCase{"AbsentCoprocessor", kAbsentCoprocessor, "coprocessor CP0", CFSR_NOCP, true, false},
        FaultCase{"TrappedDivisionByZero", kDivideByZeroTrapped, "division by zero", CFSR_DIVBYZERO, true, false},
        FaultCase{"ExecuteNever", kExecuteNever, "non-executable", CFSR_IACCVIOL, false, false},
        FaultCase{"UnprivilegedScsRead", kUnprivilegedScsRead,
                  "unprivileged read of the system control space at 0xE000ED00", CFSR_PRECISERR | CFSR_BFARVALID, true,
                  true},
        FaultCase{"UnalignedStrd", kUnalignedStrd, "unaligned STRD at 0x20004002", CFSR_UNALIGNED, true, false},
        FaultCase{"UnalignedLdm", kUnalignedLdm, "unaligned LDM at 0x20004002", CFSR_UNALIGNED, true, false},
        FaultCase{"UnalignedLdrdFromFlash", kUnalignedLdrdFromFlash, "unaligned LDRD at 0x00000102", CFSR_UNALIGNED,
                  true, false},
        FaultCase{"UnalignedStmToAPeripheral", kUnalignedStmToPeripheral, "unaligned STM at 0x400053FE", CFSR_UNALIGNED,
                  true, false},
        FaultCase{"UnalignedLdrWithUnalignTrp", kUnalignedLdrTrapped,
                  "unaligned LDR at 0x20004001 with CCR.UNALIGN_TRP", CFSR_UNALIGNED, true, true},
        FaultCase{"UnalignedStrhWithUnalignTrp", kUnalignedStrhTrapped,
                  "unaligned STRH at 0x20004001 with CCR.UNALIGN_TRP", CFSR_UNALIGNED, true, true},
        // Past the data aliases the page is the model's: a word without a register faults.
        FaultCase{"ReservedGpioOffsetRead", kReservedGpioRead, "read of an address no peripheral serves at 0x40005800",
                  CFSR_PRECISERR | CFSR_BFARVALID, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Faults, BreakpointWithoutADebuggerIsADebugEvent) {
    EmulatedBoard run("faults");
    select(run, kBreakpoint);
    run.emu.runFor(milliseconds(1));
    const Emulator::FaultStatus status = run.emu.faultStatus();
    EXPECT_EQ(status.dfsr, DFSR_BKPT);
    EXPECT_EQ(status.hfsr, HFSR_DEBUGEVT);
    EXPECT_EQ(status.cfsr, 0u);
}

TEST(Faults, UnalignedWordLoadReadsItsFourBytesUnlessTrapped) {
    EmulatedBoard run("faults");
    select(run, kUnalignedLdrUntrapped);
    run.emu.runFor(milliseconds(1));
    EXPECT_TRUE(run.emu.faults().empty());
    EXPECT_EQ(run.word("unalignedResult"), 0x55443322u);
}

TEST(Faults, DivisionByZeroGivesZeroUnlessTrapped) {
    EmulatedBoard run("faults");
    select(run, kDivideByZeroUntrapped);
    run.emu.runFor(milliseconds(1));
    EXPECT_TRUE(run.emu.faults().empty());
    EXPECT_EQ(run.word("divideResult"), 0u);
}

// With SHCSR enabling it, a fault goes to its own handler (IntDefaultHandler in the board's table)
// and HardFault is not involved.
TEST(Faults, EnabledHandlerIsTakenInsteadOfHardFault) {
    struct Case {
        unsigned kind;
        unsigned exception;
        std::uint32_t cfsr;
    };
    for (const Case c : {Case{kUsageFaultHandler, EXC_USAGEFAULT, CFSR_UNDEFINSTR},
                         Case{kBusFaultHandler, EXC_BUSFAULT, CFSR_PRECISERR | CFSR_BFARVALID}}) {
        SCOPED_TRACE(c.kind);
        EmulatedBoard run("faults");
        select(run, c.kind);
        run.emu.runFor(milliseconds(1));
        EXPECT_EQ(run.emu.activeException(), c.exception);
        EXPECT_TRUE(run.emu.inFaultHandler());
        ASSERT_EQ(run.emu.faults().size(), 1u);
        EXPECT_EQ(run.emu.faults()[0].exception, c.exception);
        const Emulator::FaultStatus status = run.emu.faultStatus();
        EXPECT_EQ(status.cfsr, c.cfsr);
        EXPECT_EQ(status.hfsr, 0u) << "not escalated";
        EXPECT_EQ(run.emu.image().symbolAt(run.emu.readWord(run.emu.reg(Emulator::Reg::MSP) + 6 * 4)), "main");
    }
}

// A fault that HardFault cannot take locks the core up.
TEST(Lockup, FaultWithFaultmaskSetOrAVectorTableNowhereLocksUp) {
    struct Case {
        unsigned kind;
        const char* cause;
        std::uint32_t hfsr;
    };
    for (const Case c :
         {Case{kFaultmaskSet, "undefined instruction", HFSR_FORCED},
          Case{kVectorTableUnmapped, "bus fault reading the vector table at 0x3000000C", HFSR_VECTTBL}}) {
        SCOPED_TRACE(c.kind);
        EmulatedBoard run("faults");
        select(run, c.kind);
        EXPECT_EQ(run.emu.runFor(milliseconds(1)), Emulator::StopReason::LockedUp);
        ASSERT_TRUE(run.emu.lockup());
        EXPECT_NE(run.emu.lockup()->cause.find(c.cause), std::string::npos) << run.emu.lockup()->cause;
        EXPECT_EQ(run.emu.faultStatus().hfsr & c.hfsr, c.hfsr);
    }
}

TEST(Faults, UnmappedLoadIsReportedOnTheBus) {
    EmulatedBoard run("faults");
    select(run, kUnmappedLoad);
    run.emu.runFor(milliseconds(1));
    ASSERT_EQ(run.board->bus.faults().size(), 1u);
    EXPECT_EQ(run.board->bus.faults()[0].kind, BusFault::Kind::Unmapped);
    EXPECT_EQ(run.board->bus.faults()[0].address, 0x30000000u);
    EXPECT_EQ(run.board->bus.read(BFAR), 0x30000000u);
}

TEST(Faults, StrictBusErrorEndsTheRun) {
    EmulatedBoard run("faults");
    run.board->bus.setStrict(true);
    select(run, kUnclockedPort);  // unclocked Port C
    EXPECT_THROW(run.emu.runFor(milliseconds(1)), BusError);
}

// Exceptions that are no fault go to their own vectors, IntDefaultHandler in the board's table.
TEST(Faults, SupervisorCallAndPendSvGoToTheirVectors) {
    struct Case {
        unsigned kind;
        unsigned exception;
    };
    for (const Case c : {Case{kSupervisorCall, EXC_SVCALL}, Case{kPendSv, EXC_PENDSV}}) {
        EmulatedBoard run("faults");
        select(run, c.kind);
        run.emu.runFor(milliseconds(1));
        EXPECT_TRUE(run.emu.inDefaultHandler()) << c.kind;
        EXPECT_EQ(run.emu.activeException(), c.exception);
        EXPECT_TRUE(run.emu.faults().empty());
        EXPECT_EQ(run.emu.image().symbolAt(run.emu.readWord(run.emu.reg(Emulator::Reg::MSP) + 6 * 4)), "main");
    }
}

TEST(Faults, FaultInAHandlerNestsHardFaultOnTheMainStack) {
    EmulatedBoard run("handler_fault");
    run.emu.runFor(milliseconds(1));
    EXPECT_TRUE(run.emu.inFaultHandler());
    EXPECT_EQ(run.emu.activeException(), EXC_HARDFAULT);
    EXPECT_EQ(run.emu.exceptionsTaken(), 2u) << "SysTick, then HardFault";
    EXPECT_EQ(run.emu.reg(Emulator::Reg::LR), 0xFFFFFFF1u) << "return to Handler mode";
    const std::uint32_t frame = run.emu.reg(Emulator::Reg::MSP);
    EXPECT_EQ(run.emu.readWord(frame + 7 * 4) & 0x1FF, EXC_SYSTICK) << "stacked xPSR of the SysTick handler";
    EXPECT_EQ(run.emu.image().symbolAt(run.emu.readWord(frame + 6 * 4)), "SysTick_Handler");
    EXPECT_EQ(run.emu.readWord(frame + 5 * 4), 0xFFFFFFF9u) << "stacked LR: the handler's own EXC_RETURN";
}

TEST(Lockup, FaultInHardFaultStopsTheCore) {
    EmulatedBoard run("lockup");
    EXPECT_EQ(run.emu.runFor(milliseconds(1)), Emulator::StopReason::LockedUp);
    EXPECT_TRUE(run.emu.lockedUp());
    ASSERT_TRUE(run.emu.lockup());
    EXPECT_NE(run.emu.lockup()->cause.find("undefined instruction"), std::string::npos);
    EXPECT_EQ(run.emu.image().symbolAt(run.emu.lockup()->pc), "FaultISR");
    EXPECT_EQ(run.emu.faults().size(), 1u) << "the first fault entered HardFault";
    const Time stoppedAt = run.emu.now();
    EXPECT_EQ(run.emu.runFor(milliseconds(1)), Emulator::StopReason::LockedUp);
    EXPECT_EQ(run.emu.now(), stoppedAt) << "a locked-up core does not run";
}

// AIRCR.SYSRESETREQ: the request is told between two instructions; with no listener resetting the
// core itself, it resets after the signal: registers from the vector table, the system control
// space at its reset values, SRAM as it was.
TEST(SystemReset, RequestResetsTheCoreAndTheSystemControlSpaceButNotSram) {
    EmulatedBoard run("faults");
    select(run, kSystemReset);
    int requests = 0;
    const Subscription counting = run.emu.resetRequests().subscribe([&] {
        ++requests;
        EXPECT_EQ(run.board->bus.read(SHPR3), 0xE0000000u) << "told before the reset";
        run.emu.requestStop();
    });
    EXPECT_EQ(run.emu.runFor(milliseconds(1)), Emulator::StopReason::Requested);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(run.emu.pc(), run.address("ResetISR"));
    EXPECT_EQ(run.emu.reg(Emulator::Reg::MSP), run.emu.image().loadedWord(0) & ~3u);
    EXPECT_EQ(run.emu.activeException(), 0u);
    EXPECT_EQ(run.emu.exceptionsTaken(), 0u);
    EXPECT_EQ(run.board->bus.read(SHPR3), 0u);
    EXPECT_EQ(run.word("faultKind"), kSystemReset) << "SRAM keeps what it held";
    EXPECT_TRUE(run.emu.faults().empty());
}

// The Thumb bit comes from the stacked xPSR on an exception return and from bit 0 of the reset
// vector: without it the first instruction faults (INVSTATE, escalated to HardFault), the
// HardFault handler runs, and its frame shows the faulting address with the bit still clear.
TEST(Faults, CodeEnteredWithoutTheThumbBitFaultsOnItsFirstInstruction) {
    const struct {
        const char* image;
        std::uint32_t (*faultAddress)(const EmulatedBoard&);
        const char* faultedIn;  // the function that holds it
        const char* handler;
    } cases[] = {
        {"thumb_return", [](const EmulatedBoard& run) { return run.word("returnAddress"); }, "main", "FaultISR"},
        {"reset_arm_vector", [](const EmulatedBoard& run) { return run.address("ResetISR") & ~1u; }, "ResetISR",
         "HardFault_Handler"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        EmulatedBoard run(c.image);
        run.emu.runFor(milliseconds(1));
        EXPECT_EQ(run.emu.activeException(), EXC_HARDFAULT);
        EXPECT_FALSE(run.emu.lockedUp());
        EXPECT_EQ(run.emu.currentFunction(), c.handler);
        ASSERT_EQ(run.emu.faults().size(), 1u);
        const std::uint32_t faulted = run.emu.faults()[0].pc;
        EXPECT_EQ(faulted, c.faultAddress(run));
        EXPECT_EQ(run.emu.image().symbolAt(faulted), c.faultedIn);
        EXPECT_EQ(run.emu.faultStatus().cfsr, CFSR_INVSTATE);
        EXPECT_EQ(run.emu.faultStatus().hfsr, HFSR_FORCED);
        const std::uint32_t frame = run.emu.reg(Emulator::Reg::MSP);
        EXPECT_EQ(run.emu.readWord(frame + 6 * 4), faulted);
        EXPECT_EQ(run.emu.readWord(frame + 7 * 4) & (1u << 24), 0u) << "stacked xPSR without the Thumb bit";
    }
}

}  // namespace
}  // namespace sim::test
