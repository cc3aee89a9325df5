// The system control space: its register contract (reset values, writable bits, reserved
// offsets), exception pending, active and priority state, interrupt lines, CPACR, the fault
// status registers, privilege and the reset request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/regs/cpacr.h"
#include "board/regs/scb.h"
#include "board/regs/systick.h"
#include "sim/board/board.h"
#include "tests/peripherals/register_contract.h"

namespace sim::test {
namespace {

// Checks SystemControlSpace in two ways. A table of expected registers is run through
// expectRegisterContract on newly made blocks, and the fixture tests drive the block inside a
// whole Board. Those tests mix two routes into the same state, register accesses over the bus and
// direct calls on the block such as setPending, setActive and recordFault, so that what one route
// sets can be seen through the other. GoogleTest builds a new fixture for each test, so nothing
// carries over between tests, but within a test the steps build on each other and their order
// matters.
class ScsTest : public ::testing::Test {
protected:
    // Takes a full address, unlike writeLanes and readIsSteady, which are called on the block
    // itself with an offset into its page.
    std::uint32_t read(std::uint32_t address) { return board.bus.read(address); }
    void write(std::uint32_t address, std::uint32_t value) { board.bus.write(address, value); }
    Board board;
    // Must stay declared after board: members are initialised in declaration order, and this
    // reference binds to a part of board.
    SystemControlSpace& scs = board.scs;
};

using Kind = ExpectedRegister::Kind;

// A register's offset in the system control space's page.
constexpr std::uint32_t at(std::uint32_t address) { return address - SCS_BASE; }

// What the architecture and the Cortex-M4 give each register.
std::vector<ExpectedRegister> contract() {
    // Fields run name, offset, reset value, writable bits, kind. A row that gives no kind is
    // Stored, so its bits outside the writable mask must keep their reset value. A Live row has
    // only its reset value compared, but it is still read and written, and neither access may be
    // reported as unknown.
    std::vector<ExpectedRegister> rows{
        {"ICTR", at(ICTR), ICTR_INTLINESNUM, 0, Kind::ReadOnly},
        {"ACTLR", at(ACTLR), 0, ACTLR_MASK},
        {"STCTRL", at(SYSTICK_BASE + STCTRL), 0, STCTRL_ENABLE | STCTRL_INTEN | STCTRL_CLK_SRC},
        {"STRELOAD", at(SYSTICK_BASE + STRELOAD), 0, STRELOAD_MASK},
        {"STCURRENT", at(SYSTICK_BASE + STCURRENT), 0, 0, Kind::Live},
        {"STCALIB", at(0xE000E01C), 0x40000000, 0, Kind::ReadOnly},
        {"CPUID", at(CPUID), CPUID_CORTEX_M4_R0P1, 0, Kind::ReadOnly},
        {"ICSR", at(ICSR), ICSR_RETTOBASE, 0, Kind::Live},
        {"VTOR", at(VTOR), 0, VTOR_TBLOFF_MASK},
        {"AIRCR", at(AIRCR), AIRCR_VECTKEYSTAT, 0, Kind::Live},
        {"SCR", at(SCR), 0, SCR_MASK},
        {"CCR", at(CCR), CCR_STKALIGN,
         CCR_NONBASETHRDENA | CCR_USERSETMPEND | CCR_UNALIGN_TRP | CCR_DIV_0_TRP | CCR_BFHFNMIGN | CCR_STKALIGN},
        {"SHPR1", at(SHPR1), 0, 0x00E0E0E0},  // MemManage, BusFault, UsageFault; byte 3 reserved
        {"SHPR2", at(SHPR2), 0, 0xE0000000},  // SVCall
        {"SHPR3", at(SHPR3), 0, 0xE0E000E0},  // debug monitor, PendSV, SysTick
        {"SHCSR", at(SHCSR), 0, 0x0007FD8B},
        {"CFSR", at(CFSR), 0, 0x030FBFBB, Kind::WriteOneToClear},
        {"HFSR", at(HFSR), 0, HFSR_VECTTBL | HFSR_FORCED | HFSR_DEBUGEVT, Kind::WriteOneToClear},
        {"DFSR", at(DFSR), 0, 0x1F, Kind::WriteOneToClear},
        {"MMFAR", at(MMFAR), 0, 0xFFFFFFFF},
        {"BFAR", at(BFAR), 0, 0xFFFFFFFF},
        {"AFSR", at(AFSR), 0, 0xFFFFFFFF},
        {"CPACR", at(CPACR), 0, CPACR_CP10_FULL | CPACR_CP11_FULL},
        {"MPU_TYPE", at(MPU_TYPE), MPU_TYPE_DREGION_8, 0, Kind::ReadOnly},
        {"MPU_CTRL", at(MPU_CTRL), 0, MPU_CTRL_MASK},
        {"MPU_RNR", at(MPU_RNR), 0, MPU_RNR_MASK},
        {"MPU_RBAR", at(MPU_RBAR), 0, 0, Kind::Live},
        {"MPU_RASR", at(MPU_RASR), 0, MPU_RASR_MASK},
        {"DHCSR", at(DHCSR), 0, 0, Kind::ReadOnly},
        {"DCRSR", at(DCRSR), 0, 0, Kind::WriteOnly},
        {"DCRDR", at(DCRDR), 0, 0xFFFFFFFF},
        {"DEMCR", at(DEMCR), 0, DEMCR_MASK},
        {"STIR", at(STIR), 0, 0, Kind::WriteOnly},
        {"FPCCR", at(FPCCR), FPCCR_ASPEN | FPCCR_LSPEN, FPCCR_ASPEN | FPCCR_LSPEN | FPCCR_LAZY_STATE_MASK},
        {"FPCAR", at(FPCAR), 0, FPCAR_ADDRESS_MASK},
        {"FPDSCR", at(FPDSCR), 0, FPDSCR_MASK},
        {"MVFR0", at(MVFR0), 0x10110021, 0, Kind::ReadOnly},
        {"MVFR1", at(MVFR1), 0x11000011, 0, Kind::ReadOnly},
        {"MVFR2", at(MVFR2), 0, 0, Kind::ReadOnly},
    };
    // Position decides the offset: entry i is expected at ID_PFR0 + 4 * i, so 0x00100000 at index
    // 2 belongs to ID_PFR0 + 8. The zero entries are registers too and must stay, or the later
    // values would shift to the wrong offsets.
    const std::uint32_t features[] = {0x00000030, 0x00000200, 0x00100000, 0x00000000, 0x00100030,
                                      0x00000000, 0x01000000, 0x00000000, 0x01101110, 0x02111000,
                                      0x21112231, 0x01111110, 0x01310132};
    for (unsigned i = 0; i < std::size(features); ++i)
        rows.push_back({"CPUID feature", at(ID_PFR0) + 4 * i, features[i], 0, Kind::ReadOnly});
    // Also placed by position, one word each from SCS_PID4, so the zeros hold their places here as
    // well.
    const std::uint32_t ids[] = {0x04, 0, 0, 0, 0x0C, 0xB0, 0x0B, 0, 0x0D, 0xE0, 0x05, 0xB1};
    for (unsigned i = 0; i < std::size(ids); ++i)
        rows.push_back({"identification", at(SCS_PID4) + 4 * i, ids[i], 0, Kind::ReadOnly});
    // Starts at the word after MPU_RASR and includes MPU_RASR_A3 itself. Leaving these rows out
    // would make the contract expect the offsets to be reported as unknown.
    for (std::uint32_t a = MPU_RASR + 4; a <= MPU_RASR_A3; a += 4)
        rows.push_back({"MPU alias", at(a), 0, 0, Kind::Live});
    for (unsigned w = 0; w < NVIC_IRQ_WORDS; ++w) {
        // Live because the set and clear banks do not store what is written: a 1 acts on its line
        // and a 0 leaves it alone, so the comparisons made for a Stored row do not fit.
        rows.push_back({"NVIC_EN", at(NVIC_EN0) + 4 * w, 0, 0, Kind::Live});
        rows.push_back({"NVIC_DIS", at(NVIC_DIS0) + 4 * w, 0, 0, Kind::Live});
        rows.push_back({"NVIC_PEND", at(NVIC_PEND0) + 4 * w, 0, 0, Kind::Live});
        rows.push_back({"NVIC_UNPEND", at(NVIC_UNPEND0) + 4 * w, 0, 0, Kind::Live});
        rows.push_back({"NVIC_ACTIVE", at(NVIC_ACTIVE0) + 4 * w, 0, 0, Kind::ReadOnly});
    }
    for (unsigned w = 0; w < NVIC_PRI_WORDS; ++w)  // IRQ 139, the last byte of the last word, does not exist
        rows.push_back({"NVIC_PRI", at(NVIC_PRI0) + 4 * w, 0, w + 1 < NVIC_PRI_WORDS ? 0xE0E0E0E0 : 0x00E0E0E0});
    return rows;
}

TEST(ScsContract, RegistersResetWritableBitsAndReservedOffsets) {
    // Both clocks are captured by reference in the factory, so they must outlive each block it
    // makes. The vector from contract() is a temporary, but it lives until the call returns, which
    // is as long as the span onto it is used.
    Clock clock;
    ChipClocks clocks{clock};
    expectRegisterContract([&] { return std::make_unique<SystemControlSpace>(clock, clocks); }, contract(), SCS_SIZE);
}

TEST_F(ScsTest, CpacrEnablesTheFpuOnlyWhenBothCoprocessorsAreGranted) {
    int changes = 0;
    const Subscription counting = scs.cpacrChanged.subscribe([&](std::uint32_t) { ++changes; });
    struct Case {
        std::uint32_t value;
        bool enabled;
    };
    // Each coprocessor has a two-bit field, CP10 at bit 20 and CP11 at bit 22. The values 1 and 3
    // in both fields enable the FPU, while 2 in both does not, so testing for a nonzero field
    // would be wrong.
    for (const Case c :
         {Case{CPACR_CP10_FULL, false}, Case{CPACR_CP11_FULL, false}, Case{CPACR_CP10_FULL | CPACR_CP11_FULL, true},
          Case{(1u << 20) | (1u << 22), true}, Case{(2u << 20) | (2u << 22), false}, Case{0xFFFFFFFF, true}}) {
        write(CPACR, c.value);
        EXPECT_EQ(scs.fpuEnabled(), c.enabled) << std::hex << c.value;
    }
    EXPECT_EQ(read(CPACR), CPACR_CP10_FULL | CPACR_CP11_FULL) << "only CP10 and CP11 are implemented";
    // Each of the six writes stores a value different from the one before it. The last keeps the
    // same bits as the third, but follows the 2-and-2 case. The count therefore says nothing about
    // rewriting an unchanged value.
    EXPECT_EQ(changes, 6);
}

TEST_F(ScsTest, IcsrSetsAndClearsPendingSystemExceptions) {
    int raised = 0;
    const Subscription counting = scs.pendingRaised.subscribe([&](unsigned) { ++raised; });
    write(ICSR, ICSR_PENDSTSET);
    EXPECT_EQ(scs.pendingException(), EXC_SYSTICK);
    EXPECT_EQ(read(ICSR) & ICSR_PENDSTSET, ICSR_PENDSTSET);
    EXPECT_EQ((read(ICSR) >> ICSR_VECTPENDING_SHIFT) & 0x1FF, EXC_SYSTICK);
    write(ICSR, ICSR_PENDSVSET);
    // Both priorities are still 0 from reset, so the lower exception number wins: 14 for PendSV
    // against 15 for SysTick.
    EXPECT_EQ(scs.pendingException(), EXC_PENDSV) << "PendSV first at equal priority";
    write(ICSR, ICSR_NMIPENDSET);
    EXPECT_EQ(scs.pendingException(), EXC_NMI);
    EXPECT_EQ(read(ICSR) & ICSR_NMIPENDSET, ICSR_NMIPENDSET);
    // The NMI is cleared by a direct call, as the core would do on taking it, while PendSV and
    // SysTick are cleared through their own ICSR bits.
    scs.clearPending(EXC_NMI);
    write(ICSR, ICSR_PENDSVCLR | ICSR_PENDSTCLR);
    EXPECT_EQ(scs.pendingException(), 0u);
    // One for each exception made pending; the clears do not raise the event.
    EXPECT_EQ(raised, 3);
}

TEST_F(ScsTest, SysTickWrapPendsTheException) {
    // A reload of 99 gives a period of 100 clocks. The checks at cycles 99 and 101 stand on either
    // side of the wrap without fixing its exact cycle. STCTRL_INTEN is needed, since without it a
    // wrap would not pend the exception.
    write(SYSTICK_BASE + STRELOAD, 99);
    write(SYSTICK_BASE + STCTRL, STCTRL_ENABLE | STCTRL_INTEN | STCTRL_CLK_SRC);
    board.clock.advanceToCycle(99);
    EXPECT_EQ(scs.pendingException(), 0u);
    board.clock.advanceToCycle(101);
    EXPECT_EQ(scs.pendingException(), EXC_SYSTICK);
}

TEST_F(ScsTest, FaultStatusIsRecordedWithItsAddressesAndWriteOneToClear) {
    // The three records accumulate instead of replacing each other. The caller passes only the
    // cause and the address; the block adds CFSR_BFARVALID or CFSR_MMARVALID itself, as the CFSR
    // read below shows.
    scs.recordFault({.cfsr = CFSR_PRECISERR, .busAddress = 0x30000000});
    scs.recordFault({.cfsr = CFSR_DACCVIOL, .memAddress = 0x40000000});
    scs.recordFault({.hfsr = HFSR_DEBUGEVT, .dfsr = DFSR_BKPT});
    EXPECT_EQ(read(CFSR), CFSR_PRECISERR | CFSR_BFARVALID | CFSR_DACCVIOL | CFSR_MMARVALID);
    EXPECT_EQ(read(BFAR), 0x30000000u);
    EXPECT_EQ(read(MMFAR), 0x40000000u);
    EXPECT_EQ(read(HFSR), HFSR_DEBUGEVT);
    EXPECT_EQ(read(DFSR), DFSR_BKPT);
    // Clearing the causes leaves the two address-valid bits set, because a 1 clears just its own
    // bit.
    write(CFSR, CFSR_PRECISERR | CFSR_DACCVIOL);
    EXPECT_EQ(read(CFSR), CFSR_BFARVALID | CFSR_MMARVALID);
    // The BusFault status byte alone, as a byte store does it.
    scs.writeLanes(CFSR - SCS_BASE, CFSR_BFARVALID | CFSR_MMARVALID, CFSR_BFSR_MASK);
    // The value written had a 1 for CFSR_MMARVALID too, but that bit lies outside the lane mask,
    // so it survives.
    EXPECT_EQ(read(CFSR), CFSR_MMARVALID);
    write(HFSR, HFSR_DEBUGEVT);
    EXPECT_EQ(read(HFSR), 0u);
}

TEST_F(ScsTest, InterruptLinesEnablePendAndActiveBits) {
    // Enables add up: 0x21 and then 0x02 read back as 0x23, and disabling 0x01 leaves 0x22. Both
    // banks read the same enable state.
    write(NVIC_EN0, 0x21);
    write(NVIC_EN0, 0x02);
    EXPECT_EQ(read(NVIC_EN0), 0x23u);
    write(NVIC_DIS0, 0x01);
    EXPECT_EQ(read(NVIC_EN0), 0x22u);
    EXPECT_EQ(read(NVIC_DIS0), 0x22u);
    write(NVIC_EN0 + 16, 0xFFFFFFFF);
    EXPECT_EQ(read(NVIC_EN0 + 16), 0x7FFu) << "lines 128-138 only";

    write(NVIC_PEND0, 1u << 4);  // pending but not enabled: not to be taken
    EXPECT_EQ(read(NVIC_PEND0), 1u << 4);
    // ISRPENDING counts a pending line even when it is disabled, whereas pendingException passes
    // over it until the enable below.
    EXPECT_EQ(read(ICSR) & ICSR_ISRPENDING, ICSR_ISRPENDING);
    EXPECT_EQ(scs.pendingException(), 0u);
    write(NVIC_EN0, 1u << 4);
    EXPECT_EQ(scs.pendingException(), EXC_IRQ0 + 4);
    write(NVIC_UNPEND0, 1u << 4);
    EXPECT_EQ(read(NVIC_PEND0), 0u);

    // STIR takes a line number, not a bit mask, so 5 pends bit 5.
    write(STIR, 5);
    EXPECT_EQ(read(NVIC_PEND0), 1u << 5);
    // The first number past the last line, 139, would land in word 4 at bit 11 if it were
    // accepted, which is why that word is read next.
    write(STIR, NVIC_IRQ_LINES);  // no such line
    EXPECT_EQ(read(NVIC_PEND0 + 16), 0u);

    scs.setActive(EXC_IRQ0 + 33, true);
    EXPECT_EQ(read(NVIC_ACTIVE0 + 4), 1u << 1);
    EXPECT_EQ(read(SHCSR), 0u);
    scs.setActive(EXC_SYSTICK, true);
    EXPECT_EQ(read(SHCSR), SHCSR_SYSTICKACT);
    EXPECT_EQ(read(ICSR) & ICSR_RETTOBASE, 0u) << "two active";
}

TEST_F(ScsTest, LevelLinePendsAgainWhenItsHandlerReturnsWhileHigh) {
    scs.setInterruptLine(7, true);
    EXPECT_TRUE(scs.pending(EXC_IRQ0 + 7));
    scs.clearPending(EXC_IRQ0 + 7);  // taken
    scs.setActive(EXC_IRQ0 + 7, true);
    scs.setActive(EXC_IRQ0 + 7, false);
    EXPECT_TRUE(scs.pending(EXC_IRQ0 + 7)) << "still high at the return";
    scs.clearPending(EXC_IRQ0 + 7);
    // The line drops before the handler returns, so this return finds it low and must not pend it
    // again.
    scs.setInterruptLine(7, false);
    scs.setActive(EXC_IRQ0 + 7, true);
    scs.setActive(EXC_IRQ0 + 7, false);
    EXPECT_FALSE(scs.pending(EXC_IRQ0 + 7));
}

TEST_F(ScsTest, PrioritiesKeepTheirTopThreeBitsAndNarrowStoresOnlyTheirBytes) {
    write(NVIC_PRI0, 0xFFFFFFFF);
    EXPECT_EQ(read(NVIC_PRI0), 0xE0E0E0E0u);
    // The offset is that of the byte, but the value and mask already sit in their place in the
    // word: 0x40 in bits 15 to 8. Only byte 1 changes, from 0xE0 to 0x40.
    scs.writeLanes(NVIC_PRI0 + 1 - SCS_BASE, 0x00004000, 0x0000FF00);  // STRB of 0x40 to IRQ 1's byte
    EXPECT_EQ(read(NVIC_PRI0), 0xE0E040E0u);
    scs.writeLanes(SHPR3 - SCS_BASE, 0x20A00000, 0xFFFF0000);  // STRH to PendSV and SysTick
    EXPECT_EQ(read(SHPR3), 0x20A00000u);
    EXPECT_EQ(scs.priority(EXC_SYSTICK), 0x20);
    EXPECT_EQ(scs.priority(EXC_PENDSV), 0xA0);
    EXPECT_EQ(scs.priority(EXC_IRQ0 + 1), 0x40);
    // The fixed priorities lie below 0, ahead of any that can be programmed, so priority() has to
    // return a signed value.
    EXPECT_EQ(scs.priority(EXC_HARDFAULT), -1);
    EXPECT_EQ(scs.priority(EXC_NMI), -2);
}

TEST_F(ScsTest, PendingOrderIsPriorityThenNumberAndGroupingSplitsPriorities) {
    write(NVIC_EN0, 0xF);
    write(NVIC_PRI0, 0x40206080);  // IRQ 0: 0x80, 1: 0x60, 2: 0x20, 3: 0x40
    write(SHPR3, 0x20000000);      // SysTick 0x20
    for (unsigned irq = 0; irq < 4; ++irq) scs.setPending(EXC_IRQ0 + irq);
    scs.setPending(EXC_SYSTICK);
    std::vector<unsigned> order;
    // pendingException() gives 0 when nothing can be taken, which ends the loop. Without the
    // clearPending call the same exception would come back forever.
    while (const unsigned e = scs.pendingException()) {
        order.push_back(e);
        scs.clearPending(e);
    }
    // SysTick and IRQ 2 share 0x20 and the lower exception number goes first; then come 0x40, 0x60
    // and 0x80. The lines were pended in number order, so arrival order cannot explain the result.
    EXPECT_EQ(order, (std::vector<unsigned>{EXC_SYSTICK, EXC_IRQ0 + 2, EXC_IRQ0 + 3, EXC_IRQ0 + 1, EXC_IRQ0}));

    struct Case {
        std::uint32_t prigroup;
        int priority, group;
    };
    // The group keeps the bits above bit PRIGROUP. With 5 the mask is 0xC0, so 0xA0 becomes 0x80;
    // with 6 only bit 7 counts, so 0x60 becomes 0; with 7 nothing is left. Up to 4 all three
    // implemented bits stay in the group.
    for (const Case c :
         {Case{0, 0xA0, 0xA0}, Case{4, 0xA0, 0xA0}, Case{5, 0xA0, 0x80}, Case{6, 0x60, 0x00}, Case{7, 0xE0, 0x00}}) {
        write(AIRCR, AIRCR_VECTKEY | c.prigroup << AIRCR_PRIGROUP_SHIFT);
        EXPECT_EQ(scs.groupPriority(c.priority), c.group) << "PRIGROUP " << c.prigroup;
        EXPECT_EQ(read(AIRCR), AIRCR_VECTKEYSTAT | c.prigroup << AIRCR_PRIGROUP_SHIFT);
    }
    write(AIRCR, 3u << AIRCR_PRIGROUP_SHIFT);  // no key: ignored
    EXPECT_EQ(read(AIRCR), AIRCR_VECTKEYSTAT | 7u << AIRCR_PRIGROUP_SHIFT);

    scs.setActive(EXC_IRQ0 + 1, true);
    scs.setActive(EXC_IRQ0 + 3, true);
    // PRIGROUP is still 7 here, which would make each group priority 0. Setting it back to 0 lets
    // the active lines differ, 0x60 and 0x40, and the lower value is the answer.
    write(AIRCR, AIRCR_VECTKEY);
    EXPECT_EQ(scs.activeGroupPriority(), 0x40);
}

// Lines far up the bank: the pending and active sets are looked at word by word.
TEST_F(ScsTest, PendingOrderAndActivePriorityCoverTheHighestLines) {
    struct Line {
        unsigned irq;
        std::uint32_t priority;
    };
    const Line lines[] = {{60, 0x40}, {100, 0x40}, {138, 0x20}};
    for (const Line& l : lines) {
        write(NVIC_EN0 + 4 * (l.irq / 32), 1u << (l.irq % 32));
        write(NVIC_PRI0 + 4 * (l.irq / 4), l.priority << (8 * (l.irq % 4)));
        scs.setPending(EXC_IRQ0 + l.irq);
    }
    // SysTick has the lowest number of the four but the weakest priority, so it must come out
    // last.
    write(SHPR3, 0x60000000);  // SysTick 0x60
    scs.setPending(EXC_SYSTICK);
    std::vector<unsigned> order;
    while (const unsigned e = scs.pendingException()) {
        order.push_back(e);
        scs.clearPending(e);
    }
    EXPECT_EQ(order, (std::vector<unsigned>{EXC_IRQ0 + 138, EXC_IRQ0 + 60, EXC_IRQ0 + 100, EXC_SYSTICK}));

    EXPECT_EQ(scs.activeGroupPriority(), SystemControlSpace::kThreadPriority);
    scs.setActive(EXC_IRQ0 + 100, true);
    EXPECT_EQ(scs.activeGroupPriority(), 0x40);
    scs.setActive(EXC_IRQ0 + 138, true);
    EXPECT_EQ(scs.activeGroupPriority(), 0x20);
    EXPECT_EQ(scs.activeCount(), 2u);
    scs.setActive(EXC_IRQ0 + 138, false);
    EXPECT_EQ(scs.activeGroupPriority(), 0x40);
}

TEST_F(ScsTest, FaultHandlersRunOnlyWhileShcsrEnablesThem) {
    EXPECT_FALSE(scs.handlerEnabled(EXC_USAGEFAULT));
    // HardFault needs no enable bit, so it counts as enabled straight from reset.
    EXPECT_TRUE(scs.handlerEnabled(EXC_HARDFAULT));
    write(SHCSR, SHCSR_USGFAULTENA | SHCSR_BUSFAULTENA);
    EXPECT_TRUE(scs.handlerEnabled(EXC_USAGEFAULT));
    EXPECT_TRUE(scs.handlerEnabled(EXC_BUSFAULT));
    EXPECT_FALSE(scs.handlerEnabled(EXC_MEMMANAGE));
}

TEST_F(ScsTest, UnprivilegedCodeMayOnlyTriggerInterruptsThroughStirWithUsersetmpend) {
    std::vector<std::pair<std::uint32_t, bool>> denied;
    const Subscription watching = scs.deniedAccess.subscribe([&](std::uint32_t a, bool w) {
        denied.push_back({a, w});
    });
    // Captured by reference, so changing the variable switches the privilege the block sees on its
    // next access.
    bool privileged = false;
    scs.privilegeFrom([&] { return privileged; });
    // CPUID is not 0 when privileged, so the 0 shows that the read was refused.
    EXPECT_EQ(read(CPUID), 0u);
    write(STIR, 3);
    EXPECT_EQ((std::vector<std::pair<std::uint32_t, bool>>{{CPUID, false}, {STIR, true}}), denied);
    privileged = true;
    // CCR is written as a whole, so CCR_STKALIGN, set at reset, is repeated to keep it. The write
    // needs privilege, hence the switch around it.
    write(CCR, CCR_STKALIGN | CCR_USERSETMPEND);
    privileged = false;
    write(STIR, 3);
    EXPECT_TRUE(scs.pending(EXC_IRQ0 + 3));
    // Still the two earlier refusals: neither the CCR write nor the permitted STIR write was
    // reported.
    EXPECT_EQ(denied.size(), 2u);
}

TEST_F(ScsTest, ReadsAreSteadyButARunningSysTickAndUnprivilegedOnes) {
    EXPECT_TRUE(scs.readIsSteady(at(NVIC_EN0)));
    EXPECT_TRUE(scs.readIsSteady(at(ICSR)));
    EXPECT_FALSE(scs.readIsSteady(at(SCS_BASE))) << "no register there";
    write(SYSTICK_BASE + STRELOAD, 99);
    write(SYSTICK_BASE + STCTRL, STCTRL_ENABLE | STCTRL_CLK_SRC);
    // Only the counter value becomes unsteady while SysTick runs; the reload register beside it
    // stays steady.
    EXPECT_FALSE(scs.readIsSteady(at(SYSTICK_BASE + STCURRENT)));
    EXPECT_TRUE(scs.readIsSteady(at(SYSTICK_BASE + STRELOAD)));
    bool privileged = false;
    scs.privilegeFrom([&] { return privileged; });
    EXPECT_FALSE(scs.readIsSteady(at(NVIC_EN0))) << "an unprivileged read faults";
}

TEST_F(ScsTest, SysresetreqWithTheKeyRequestsAResetAndResetRestoresEverything) {
    int requests = 0;
    const Subscription counting = scs.resetRequested.subscribe([&] { ++requests; });
    write(AIRCR, AIRCR_SYSRESETREQ);
    EXPECT_EQ(requests, 0) << "no key";
    // Same request bit as before, now with the key, so the key alone makes the difference. The
    // event is only counted here, and the reset itself is called directly further down.
    write(AIRCR, AIRCR_VECTKEY | AIRCR_SYSRESETREQ);
    EXPECT_EQ(requests, 1);

    // Changes registers, pending and active state, fault status and a running timer, so that
    // reset() has something to undo in each.
    write(VTOR, 0x20000000);
    write(NVIC_EN0, 1);
    write(SHPR3, 0xE0000000);
    write(CPACR, CPACR_CP10_FULL | CPACR_CP11_FULL);
    write(SYSTICK_BASE + STRELOAD, 99);
    write(SYSTICK_BASE + STCTRL, STCTRL_ENABLE | STCTRL_INTEN | STCTRL_CLK_SRC);
    scs.setPending(EXC_PENDSV);
    scs.setActive(EXC_SVCALL, true);
    scs.recordFault({.cfsr = CFSR_UNDEFINSTR, .hfsr = HFSR_FORCED});
    scs.reset();
    // Holds only registers whose reset value is 0; those such as CCR or AIRCR, which reset to
    // something else, would fail this comparison. SHCSR reads 0 only if the active SVCall was
    // dropped.
    for (std::uint32_t a :
         {VTOR, NVIC_EN0, SHPR3, CPACR, CFSR, HFSR, SHCSR, SYSTICK_BASE + STRELOAD, SYSTICK_BASE + STCTRL})
        EXPECT_EQ(read(a), 0u) << std::hex << a;
    EXPECT_EQ(scs.pendingException(), 0u);
    EXPECT_EQ(scs.activeCount(), 0u);
    EXPECT_FALSE(scs.fpuEnabled());
    // Time enough for several periods of the earlier 100-clock setting, so a timer that had
    // survived the reset would have pended by now.
    board.clock.advanceToCycle(1000);
    EXPECT_EQ(scs.pendingException(), 0u) << "SysTick stopped";
}

}  // namespace
}  // namespace sim::test
