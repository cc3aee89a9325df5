// The system control space: exception pending state, CPACR, the fault status registers and
// what reads back.
#include <gtest/gtest.h>

#include "board/regs/cpacr.h"
#include "board/regs/scb.h"
#include "board/regs/systick.h"
#include "sim/board/board.h"

namespace sim::test {
namespace {

class ScsTest : public ::testing::Test {
protected:
    std::uint32_t read(std::uint32_t address) { return board.bus.read(address); }
    void write(std::uint32_t address, std::uint32_t value) { board.bus.write(address, value); }
    Board board;
    SystemControlSpace& scs = board.scs;
};

TEST_F(ScsTest, ResetValues) {
    EXPECT_EQ(read(CPUID), CPUID_CORTEX_M4_R0P1);
    EXPECT_EQ(read(CCR) & CCR_STKALIGN, CCR_STKALIGN);
    EXPECT_EQ(read(CPACR), 0u);
    EXPECT_FALSE(scs.fpuEnabled());
    EXPECT_EQ(read(FPCCR), FPCCR_ASPEN | FPCCR_LSPEN);
    EXPECT_EQ(read(AIRCR) >> 16, 0xFA05u);
    EXPECT_EQ(scs.pendingException(), 0u);
}

TEST_F(ScsTest, CpacrEnablesTheFpuOnlyWhenBothCoprocessorsAreGranted) {
    int changes = 0;
    const Subscription counting = scs.cpacrChanged.subscribe([&](std::uint32_t) { ++changes; });
    struct Case {
        std::uint32_t value;
        bool enabled;
    };
    for (const Case c :
         {Case{CPACR_CP10_FULL, false}, Case{CPACR_CP11_FULL, false}, Case{CPACR_CP10_FULL | CPACR_CP11_FULL, true},
          Case{(1u << 20) | (1u << 22), true}, Case{(2u << 20) | (2u << 22), false}, Case{0xFFFFFFFF, true}}) {
        write(CPACR, c.value);
        EXPECT_EQ(scs.fpuEnabled(), c.enabled) << std::hex << c.value;
    }
    EXPECT_EQ(read(CPACR), CPACR_CP10_FULL | CPACR_CP11_FULL) << "only CP10 and CP11 are implemented";
    EXPECT_EQ(changes, 6);
}

TEST_F(ScsTest, IcsrSetsAndClearsPendingSysTickAndPendSv) {
    int raised = 0;
    const Subscription counting = scs.pendingRaised.subscribe([&](unsigned) { ++raised; });
    write(ICSR, ICSR_PENDSTSET);
    EXPECT_EQ(scs.pendingException(), EXC_SYSTICK);
    EXPECT_EQ(read(ICSR) & ICSR_PENDSTSET, ICSR_PENDSTSET);
    EXPECT_EQ((read(ICSR) >> ICSR_VECTPENDING_SHIFT) & 0x1FF, EXC_SYSTICK);
    write(ICSR, ICSR_PENDSVSET);
    EXPECT_EQ(scs.pendingException(), EXC_PENDSV) << "PendSV first at equal priority";
    write(ICSR, ICSR_PENDSVCLR | ICSR_PENDSTCLR);
    EXPECT_EQ(scs.pendingException(), 0u);
    EXPECT_EQ(raised, 2);
}

TEST_F(ScsTest, SysTickWrapPendsTheException) {
    write(SYSTICK_BASE + STRELOAD, 99);
    write(SYSTICK_BASE + STCTRL, STCTRL_ENABLE | STCTRL_INTEN | STCTRL_CLK_SRC);
    board.clock.advanceTo(99);
    EXPECT_EQ(scs.pendingException(), 0u);
    board.clock.advanceTo(101);
    EXPECT_EQ(scs.pendingException(), EXC_SYSTICK);
}

TEST_F(ScsTest, FaultStatusIsWriteOneToClear) {
    scs.recordFault({.cfsr = CFSR_PRECISERR, .busAddress = 0x30000000});
    EXPECT_EQ(read(CFSR), CFSR_PRECISERR | CFSR_BFARVALID);
    EXPECT_EQ(read(BFAR), 0x30000000u);
    EXPECT_EQ(read(HFSR), HFSR_FORCED);
    write(CFSR, CFSR_PRECISERR);
    EXPECT_EQ(read(CFSR), CFSR_BFARVALID);
    write(HFSR, HFSR_FORCED);
    EXPECT_EQ(read(HFSR), 0u);
}

TEST_F(ScsTest, NvicAndHandlerPriorityRegistersHoldWhatIsWritten) {
    write(NVIC_EN0, 0x21);
    write(NVIC_EN0, 0x02);
    EXPECT_EQ(read(NVIC_EN0), 0x23u);
    write(NVIC_DIS0, 0x01);
    EXPECT_EQ(read(NVIC_EN0), 0x22u);
    write(SHPR3, 0xE0000000);
    EXPECT_EQ(read(SHPR3), 0xE0000000u);
    write(VTOR, 0x20000801);
    EXPECT_EQ(read(VTOR), 0x20000800u);
}

TEST_F(ScsTest, UnimplementedRegisterIsABusFault) {
    read(SCS_BASE + 0xF00);  // STIR: software trigger, not modelled
    ASSERT_EQ(board.bus.faults().size(), 1u);
    EXPECT_EQ(board.bus.faults()[0].address, SCS_BASE + 0xF00);
}

}  // namespace
}  // namespace sim::test
