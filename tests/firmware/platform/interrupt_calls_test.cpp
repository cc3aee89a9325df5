// The interrupt control calls on the host board: which enable, priority byte or mask each touches.
#include <gtest/gtest.h>

#include "board/reg.h"
#include "board/regs/scb.h"
#include "board/regs/systick.h"
#include "platform/interrupt.h"
#include "tests/firmware/platform/access_log.h"

namespace {

using sim::test::AccessLogTest;

// Peripheral interrupts have 32 enable bits to a word: IRQ 70 is in the third word, at byte offset
// 8, bit 70 - 64 = 6. They are enabled and disabled through separate registers, whereas the bus
// fault and SysTick each have one bit in a shared control register.
TEST_F(AccessLogTest, EnableAndDisableReachTheirOwnEnableBit) {
    const struct {
        const char* name;
        std::uint32_t interrupt;
        std::uint32_t enable, disable;  // the register each writes; the same one for read-modify-writes
        std::uint32_t bit;
    } cases[] = {
        {"Timer 0A", INT_TIMER0A, NVIC_EN0, NVIC_DIS0, 1u << 19},
        {"the watchdogs", INT_WATCHDOG, NVIC_EN0, NVIC_DIS0, 1u << 18},
        {"Timer 4A, in the third word", INT_TIMER4A, NVIC_EN0 + 8, NVIC_DIS0 + 8, 1u << (70 - 64)},
        {"Wide Timer 5B, in the fourth word", INT_WTIMER5B, NVIC_EN0 + 12, NVIC_DIS0 + 12, 1u << (105 - 96)},
        {"the bus fault", FAULT_BUS, SHCSR, SHCSR, SHCSR_BUSFAULTENA},
        {"SysTick", FAULT_SYSTICK, SYSTICK_BASE + STCTRL, SYSTICK_BASE + STCTRL, STCTRL_INTEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        accesses.clear();
        IntEnable(c.interrupt);
        ASSERT_EQ(writes().size(), 1u);
        EXPECT_EQ(writes()[0].address, c.enable);
        EXPECT_EQ(writes()[0].value & c.bit, c.bit);
        if (c.enable == NVIC_EN0 || c.enable >= NVIC_EN0 + 4) {
            EXPECT_EQ(writes()[0].value, c.bit) << "a set-enable write names one interrupt only";
        }
        EXPECT_TRUE(reg::read(c.enable) & c.bit);
        // Emptied again so that the first write in the log is the one from IntDisable.
        accesses.clear();
        IntDisable(c.interrupt);
        ASSERT_EQ(writes().size(), 1u);
        EXPECT_EQ(writes()[0].address, c.disable);
        // Read back through the enable register in both cases, since it shows the current state
        // whichever register was written.
        EXPECT_FALSE(reg::read(c.enable) & c.bit);
    }
}

// Covers the unused number 0, NMI and hard fault (2 and 3), reserved exceptions (7 and 13) and
// numbers past the last vector (155 and 200). The log must stay empty, so the calls may not even
// read a register, and the priority is reported as 0.
TEST_F(AccessLogTest, NumbersWithoutAnEnableOrAPriorityAreLeftAlone) {
    for (const std::uint32_t interrupt : {0u, 2u, 3u, 7u, 13u, 155u, 200u}) {
        accesses.clear();
        IntEnable(interrupt);
        IntDisable(interrupt);
        IntPrioritySet(interrupt, 0x40);
        EXPECT_EQ(IntPriorityGet(interrupt), 0);
        EXPECT_TRUE(accesses.empty()) << interrupt;
    }
}

// Four priorities share a word. IRQ 19 is byte 19 % 4 = 3 of the word at offset 16, so the top
// byte changes; IRQ 98 is byte 2 at offset 96. Reserved bytes read 0 even though 0xA0 was written
// to them.
TEST_F(AccessLogTest, PrioritySetChangesOneByteOfItsWord) {
    const struct {
        const char* name;
        std::uint32_t interrupt;
        std::uint32_t word;
        std::uint32_t after;  // the word, all 0xA0 before, with 0x60 set
    } cases[] = {
        {"Timer 0A: IRQ 19", INT_TIMER0A, NVIC_PRI0 + 16, 0x60A0A0A0},
        {"Wide Timer 2A: IRQ 98", INT_WTIMER2A, NVIC_PRI0 + 96, 0xA060A0A0},
        {"SysTick, beside the reserved byte of exception 13", FAULT_SYSTICK, SHPR3, 0x60A000A0},
        {"MemManage, beside the reserved byte of exception 7", FAULT_MPU, SHPR1, 0x00A0A060},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reg::write(c.word, 0xA0A0A0A0);
        IntPrioritySet(c.interrupt, 0x60);
        EXPECT_EQ(reg::read(c.word), c.after);
        EXPECT_EQ(IntPriorityGet(c.interrupt), 0x60);
        // Only the three implemented bits keep what is written.
        IntPrioritySet(c.interrupt, 0x7F);
        EXPECT_EQ(IntPriorityGet(c.interrupt), 0x60);
    }
}

// Both calls return the state before the call, true if interrupts were already off. A caller can
// thus nest: it enables them again only if its own disable returned false.
TEST_F(AccessLogTest, MasterSwitchTellsWhetherInterruptsWereOff) {
    host.setPrimask(0);
    EXPECT_FALSE(IntMasterDisable());
    EXPECT_EQ(host.primask(), 1u);
    EXPECT_TRUE(IntMasterDisable());
    EXPECT_TRUE(IntMasterEnable());
    EXPECT_EQ(host.primask(), 0u);
    EXPECT_FALSE(IntMasterEnable());
}

}  // namespace
