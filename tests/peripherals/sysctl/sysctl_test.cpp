// System Control model: its register contract, clock gating from either register with the settle
// time before a block answers, and the gating listeners.
#include "sim/peripherals/sysctl/sysctl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board/regs/sysctl.h"
#include "sim/time/clock.h"
#include "tests/peripherals/register_contract.h"

namespace sim {
namespace {

using Kind = ExpectedRegister::Kind;

// The per-peripheral registers as the datasheet lists them: word in each bank, instances present,
// and whether the clock runs from reset.
struct PeripheralKind {
    const char* name;
    // Byte offset added to the base of each register bank: GPIO's 0x08 gives PP at 0x308, RCGC at
    // 0x608 and PR at 0xA08.
    std::uint32_t word;
    // One bit per instance, 0x3F meaning six. It serves both as the value PP reads and as the
    // writable bits of SR, RCGC, SCGC and DCGC, so bits of absent instances must not stick.
    std::uint32_t present;
    // Reset value of the three gating registers and of PR. Only the hibernation module has its bit
    // set.
    std::uint32_t onAtReset;
};

constexpr PeripheralKind kPeripheralKinds[] = {
    {"WD", 0x00, 0x03, 0},  {"TIMER", 0x04, 0x3F, 0}, {"GPIO", 0x08, 0x3F, 0},   {"DMA", 0x0C, 0x01, 0},
    {"HIB", 0x14, 0x01, 1}, {"UART", 0x18, 0xFF, 0},  {"SSI", 0x1C, 0x0F, 0},    {"I2C", 0x20, 0x0F, 0},
    {"USB", 0x28, 0x01, 0}, {"CAN", 0x34, 0x03, 0},   {"ADC", 0x38, 0x03, 0},    {"ACMP", 0x3C, 0x01, 0},
    {"PWM", 0x40, 0x03, 0}, {"QEI", 0x44, 0x03, 0},   {"EEPROM", 0x58, 0x01, 0}, {"WTIMER", 0x5C, 0x3F, 0},
};

// Builds the full list of expected registers: the fixed ones as literal rows of name, offset,
// reset value and writable bits, then the repeated ones from loops. A row without a kind has the
// default access of ExpectedRegister.
std::vector<ExpectedRegister> systemControlRegisters() {
    std::vector<ExpectedRegister> rows{
        {"DID0", 0x000, 0x10050102, 0, Kind::ReadOnly},
        {"DID1", 0x004, 0x10A1606E, 0, Kind::ReadOnly},
        {"RIS", 0x050, 0, 0, Kind::ReadOnly},
        {"IMC", 0x054, 0, 0x5CA},
        {"MISC", 0x058, 0, 0x5CA, Kind::WriteOneToClear},
        {"RESC", 0x05C, 0x2, 0x1003F},
        {"RCC", 0x060, 0x078E3AD1, 0x0FDE2FF1},
        {"GPIOHBCTL", 0x06C, 0x7E00, 0x3F},
        {"RCC2", 0x070, 0x07C06810, 0xDFC06870},
        {"MOSCCTL", 0x07C, 0, 0x7},
        {"RCGC0", 0x100, 0x40, 0x13130F48},
        {"RCGC1", 0x104, 0, 0x030F5337},
        {"RCGC2", 0x108, 0, 0x0001203F},
        {"SCGC0", 0x110, 0x40, 0x13130F48},
        {"SCGC1", 0x114, 0, 0x030F5337},
        {"SCGC2", 0x118, 0, 0x0001203F},
        {"DCGC0", 0x120, 0x40, 0x13130F48},
        {"DCGC1", 0x124, 0, 0x030F5337},
        {"DCGC2", 0x128, 0, 0x0001203F},
        {"DSLPCLKCFG", 0x144, 0x07800000, 0x1F800072},
        {"PLLFREQ0", 0x160, 0x32, 0, Kind::ReadOnly},
        {"PLLFREQ1", 0x164, 0x01, 0, Kind::ReadOnly},
        {"PLLSTAT", 0x168, 0, 0, Kind::ReadOnly},
        // The flash's non-volatile registers: a write clears bits only, so all ones keep them.
        {"FMPRE", 0x130, 0xFFFFFFFF, 0xFFFFFFFF},
        {"FMPPE", 0x134, 0xFFFFFFFF, 0xFFFFFFFF},
        {"BOOTCFG", 0x1D0, 0xFFFFFFFE, 0, Kind::ReadOnly},
    };
    // Three groups of four consecutive words, so n = 3 gives 0x1EC, 0x20C and 0x40C.
    for (std::uint32_t n = 0; n < 4; ++n) {
        rows.push_back({"USER_REG", 0x1E0 + 4 * n, 0xFFFFFFFF, 0xFFFFFFFF});
        rows.push_back({"FMPRE", 0x200 + 4 * n, 0xFFFFFFFF, 0xFFFFFFFF});
        rows.push_back({"FMPPE", 0x400 + 4 * n, 0xFFFFFFFF, 0xFFFFFFFF});
    }
    // Adds six rows per peripheral kind, all at the same offset within their bank. A kind added to
    // the table is therefore checked in every bank without further changes.
    for (const PeripheralKind& k : kPeripheralKinds) {
        rows.push_back({"PP", 0x300 + k.word, k.present, 0, Kind::ReadOnly});
        rows.push_back({"SR", 0x500 + k.word, 0, k.present});
        rows.push_back({"RCGC", 0x600 + k.word, k.onAtReset, k.present});
        rows.push_back({"SCGC", 0x700 + k.word, k.onAtReset, k.present});
        rows.push_back({"DCGC", 0x800 + k.word, k.onAtReset, k.present});
        // PR expects the same reset value as RCGC, because a clock that is on from reset is ready
        // without a settle time.
        rows.push_back({"PR", 0xA00 + k.word, k.onAtReset, 0, Kind::ReadOnly});
    }
    return rows;
}

TEST(SysCtlTest, RegisterContract) {
    Clock clock;
    ChipClocks clocks{clock};
    const std::vector<ExpectedRegister> rows = systemControlRegisters();
    // The factory builds a new model on each call, over a clock and clock signals that outlive it.
    expectRegisterContract([&] { return std::make_unique<SysCtl>(clock, clocks); }, rows);
}

// The reset clock configuration decoded as a SysCtlClockGet written against RCC/RCC2 decodes it.
TEST(SysCtlTest, ResetClockConfigurationIsThe16MHzPrecisionOscillatorUndivided) {
    Clock clock;
    ChipClocks clocks{clock};
    // No reset() is called, so the values read below are those the constructor leaves.
    SysCtl s{clock, clocks};
    const std::uint32_t rcc = s.read(RCC);
    const std::uint32_t rcc2 = s.read(RCC2);
    EXPECT_FALSE(rcc2 & RCC2_USERCC2);  // RCC rules
    EXPECT_EQ(rcc & RCC_OSCSRC_MASK, RCC_OSCSRC_PIOSC);
    EXPECT_TRUE(rcc & RCC_BYPASS);      // the PLL is bypassed
    EXPECT_FALSE(rcc & RCC_USESYSDIV);  // and the system divider not used
}

// One combination of the two gating registers. An instance runs when either of them has its bit,
// so clocked is the union of both after each is mapped to instance numbers.
struct Gating {
    std::uint32_t legacy, perPeripheral;  // written to the legacy register and to RCGCx
    std::uint32_t clocked;                // instances expected running, bit n = instance n
};

// One kind of peripheral with the three registers that concern it: the legacy gate, the
// per-peripheral gate and the ready register.
struct GatingFamily {
    const char* name;
    SysCtl::Kind kind;
    // Several kinds share a legacy register, as UART, I2C, timers and the comparator do with
    // RCGC1, so legacy values must use the bit positions of that register. The other two registers
    // have bit n for instance n.
    std::uint32_t legacyRegister, rcgc, pr;
    std::vector<Gating> cases;
};

// RCC's PWM divider gives the PWM modules' clock from the system clock.
TEST(SysCtlTest, PwmClockFollowsUsePwmDivAndPwmDiv) {
    const struct {
        std::uint32_t pwmBits;  // USEPWMDIV and PWMDIV as written to RCC
        std::uint64_t systemHz;
        std::uint64_t pwmHz;
    } cases[] = {
        {0, kPioscHz, kPioscHz},                       // no divider: the system clock
        {7u << RCC_PWMDIV_SHIFT, kPioscHz, kPioscHz},  // PWMDIV alone does nothing
        {RCC_USEPWMDIV | 0u << RCC_PWMDIV_SHIFT, kPioscHz, kPioscHz / 2},
        {RCC_USEPWMDIV | 1u << RCC_PWMDIV_SHIFT, kPioscHz, kPioscHz / 4},
        {RCC_USEPWMDIV | 4u << RCC_PWMDIV_SHIFT, kPioscHz, kPioscHz / 32},
        {RCC_USEPWMDIV | 5u << RCC_PWMDIV_SHIFT, kPioscHz, kPioscHz / 64},
        {RCC_USEPWMDIV | 7u << RCC_PWMDIV_SHIFT, kPioscHz, kPioscHz / 64},  // 6 and 7 are /64 too
        {RCC_USEPWMDIV | 2u << RCC_PWMDIV_SHIFT, 80'000'000, 10'000'000},   // the divider follows the system clock
    };
    for (const auto& c : cases) {
        Clock clock;
        ChipClocks clocks{clock};
        SysCtl s{clock, clocks};
        std::vector<std::uint64_t> heard;
        // Subscribed before the write, so the list holds every change of the PWM clock that the
        // case causes.
        const Subscription listening = clocks.pwm.changed.subscribe([&](std::uint64_t hz) { heard.push_back(hz); });
        // Replaces only the two PWM fields of the reset value, which leaves the system clock at 16
        // MHz.
        s.write(RCC, (RCC_RESET & ~(RCC_USEPWMDIV | RCC_PWMDIV_MASK)) | c.pwmBits);
        // Sets the signal directly instead of going through RCC, which shows that the PWM clock
        // listens to the signal itself: 80 MHz with PWMDIV 2 gives 80 / 8 = 10 MHz.
        clocks.system.set(c.systemHz);
        EXPECT_EQ(clocks.pwm.hz(), c.pwmHz) << std::hex << c.pwmBits;
        // Silent when the rate ends where it began, and heard otherwise. This has to come before
        // the reset below, which can change the rate again.
        EXPECT_EQ(heard.empty(), c.pwmHz == kPioscHz) << std::hex << c.pwmBits;
        // Must undo both the PWM bits in RCC and the system rate that was set from outside the
        // model.
        s.reset();
        // Reset takes the clock tree back to the 16 MHz oscillator, and RCC without the divider.
        EXPECT_EQ(clocks.system.hz(), kPioscHz);
        EXPECT_EQ(clocks.pwm.hz(), kPioscHz) << "reset leaves RCC without the divider";
    }
}

// Runs each pair of register values on a new model and checks that clocked() and the PR register
// agree, before the settle time and after it. In the UART case, UART1 and UART2 from the legacy
// register (0x06) join bit 7 from RCGCUART (0x80) to give 0x86.
TEST(SysCtlTest, BlockRunsWhenEitherRegisterHasItsBitOnceSettled) {
    const GatingFamily families[] = {
        {"GPIO",
         SysCtl::Kind::Gpio,
         RCGC2,
         RCGCGPIO,
         PRGPIO,
         {{0x00, 0x00, 0x00},
          {RCGC2_GPIOF, 0x00, 0x20},
          {0x00, RCGCGPIO_R5, 0x20},
          {RCGC2_GPIOF, RCGCGPIO_R5, 0x20},
          {0x01, 0x02, 0x03},
          {0x3F, 0x00, 0x3F},
          {0xFF, 0xFF, 0x3F}}},
        {"UART",
         SysCtl::Kind::Uart,
         RCGC1,
         RCGCUART,
         PRUART,
         {{RCGC1_UART0, 0x00, 0x01}, {RCGC1_UART1 | RCGC1_UART2, 0x80, 0x86}, {0x00, 0xFF, 0xFF}}},
        {"I2C", SysCtl::Kind::I2c, RCGC1, RCGCI2C, PRI2C, {{RCGC1_I2C0, 0x00, 0x01}, {RCGC1_I2C1, RCGCI2C_R3, 0x0A}}},
        {"Timer", SysCtl::Kind::Timer, RCGC1, RCGCTIMER, PRTIMER, {{RCGC1_TIMER0 << 3, 0x20, 0x28}}},
        {"Watchdog", SysCtl::Kind::Watchdog, RCGC0, RCGCWD, PRWD, {{RCGC0_WDT1, 0x00, 0x02}}},
        {"ADC", SysCtl::Kind::Adc, RCGC0, RCGCADC, PRADC, {{RCGC0_ADC0, 0x02, 0x03}}},
        {"uDMA", SysCtl::Kind::Dma, RCGC2, RCGCDMA, PRDMA, {{RCGC2_UDMA, 0x00, 0x01}}},
        {"Comparator", SysCtl::Kind::Comparator, RCGC1, RCGCACMP, PRACMP, {{RCGC1_COMP1, 0x00, 0x01}}},
    };
    for (const GatingFamily& f : families) {
        for (const Gating& c : f.cases) {
            SCOPED_TRACE(testing::Message()
                         << f.name << ": legacy 0x" << std::hex << c.legacy << ", RCGC 0x" << c.perPeripheral);
            // New objects for each case, so no clock that already runs can hide a missing settle
            // time.
            Clock clock;
            ChipClocks clocks{clock};
            SysCtl s{clock, clocks};
            s.write(f.legacyRegister, c.legacy);
            // Written in the same cycle as the legacy register, so a single wait covers the clocks
            // started by either.
            s.write(f.rcgc, c.perPeripheral);
            EXPECT_EQ(s.read(f.pr), 0u) << "ready before the clock has settled";
            // Eight is the largest number of instances, which UART has. For smaller kinds the loop
            // also asks for instances that do not exist, and these must answer false.
            for (unsigned n = 0; n < 8; ++n) EXPECT_FALSE(s.clocked(f.kind, n)) << "instance " << n;
            clock.advanceByCycles(SysCtl::kSettleCycles);
            for (unsigned n = 0; n < 8; ++n)
                EXPECT_EQ(s.clocked(f.kind, n), ((c.clocked >> n) & 1u) != 0) << "instance " << n;
            // Bits of absent instances never show up here: writing 0xFF to both GPIO registers
            // still reads back as 0x3F.
            EXPECT_EQ(s.read(f.pr), c.clocked);
        }
    }
}

TEST(SysCtlTest, ClockSettlesExactlyKSettleCyclesAfterTheWrite) {
    Clock clock;
    ChipClocks clocks{clock};
    SysCtl s{clock, clocks};
    // Starts away from cycle 0, so a settle time counted from the start of the simulation instead
    // of from the write would be caught.
    clock.advanceByCycles(100);
    s.write(RCGCGPIO, RCGCGPIO_R5);
    // Stops one cycle short of the settle time. Together with the single cycle added below, this
    // fixes the delay exactly.
    clock.advanceByCycles(SysCtl::kSettleCycles - 1);
    EXPECT_FALSE(s.gpioClocked(5));
    EXPECT_EQ(s.read(PRGPIO), 0u);
    clock.advanceByCycles(1);
    EXPECT_TRUE(s.gpioClocked(5));
    EXPECT_EQ(s.read(PRGPIO), RCGCGPIO_R5);
}

TEST(SysCtlTest, AClockAlreadyRunningStaysReadyWhenTheOtherRegisterJoins) {
    Clock clock;
    ChipClocks clocks{clock};
    SysCtl s{clock, clocks};
    s.write(RCGC2, RCGC2_GPIOF);
    clock.advanceByCycles(SysCtl::kSettleCycles);
    // The instance already runs, so a second bit must not start another settle time. The check
    // that follows comes without any advance of the clock.
    s.write(RCGCGPIO, RCGCGPIO_R5);
    EXPECT_TRUE(s.gpioClocked(5));
    // The clock is gated by the union of both registers: removing one bit changes nothing while
    // the other still holds it.
    s.write(RCGC2, 0);
    EXPECT_TRUE(s.gpioClocked(5));
    // With the last bit gone the clock stops at once. Only starting takes time, stopping does not.
    s.write(RCGCGPIO, 0);
    EXPECT_FALSE(s.gpioClocked(5));
    EXPECT_EQ(s.read(PRGPIO), 0u);
}

TEST(SysCtlTest, HibernationClockRunsFromReset) {
    Clock clock;
    ChipClocks clocks{clock};
    SysCtl s{clock, clocks};
    // Asked at cycle 0, so the hibernation clock has to be ready from construction, without a
    // settle time.
    EXPECT_TRUE(s.clocked(SysCtl::Kind::Hibernation, 0));
    EXPECT_EQ(s.read(PRHIB), 1u);
}

TEST(SysCtlTest, GatingListenerCalledWhenAClockStopsAndWhenOneHasSettled) {
    Clock clock;
    ChipClocks clocks{clock};
    SysCtl s{clock, clocks};
    std::vector<Cycles> calls;
    // Records the cycle of each call, so the test sees when the listener ran and not just how
    // often.
    const Subscription recording = s.gatingChanged.subscribe([&] { calls.push_back(clock.cycles()); });
    // A clock that has only been requested is not yet a change: the listener hears of it when it
    // settles.
    s.write(RCGC2, RCGC2_GPIOF);
    EXPECT_TRUE(calls.empty());
    clock.advanceByCycles(10);
    EXPECT_EQ(calls, (std::vector<Cycles>{SysCtl::kSettleCycles}));
    s.write(RCGCGPIO, RCGCGPIO_R5);  // port F already runs
    s.write(RCGC1, RCGC1_UART0);
    // Repeating the value must neither restart the settle time nor add a second call: the only new
    // entry is 10 + kSettleCycles.
    s.write(RCGC1, RCGC1_UART0);  // no change
    clock.advanceByCycles(10);
    EXPECT_EQ(calls, (std::vector<Cycles>{SysCtl::kSettleCycles, 10 + SysCtl::kSettleCycles}));
    // Stopping UART0 is reported within the write itself, at cycle 20 after two advances of 10.
    s.write(RCGC1, 0);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls.back(), 20u);
}

TEST(SysCtlTest, ResetStopsEveryClockTheFirmwareStarted) {
    Clock clock;
    ChipClocks clocks{clock};
    SysCtl s{clock, clocks};
    s.write(RCGCGPIO, 0x3F);
    // Moves RCC off its reset value, so that reading RCC_RESET after the reset proves it was
    // restored.
    s.write(RCC, 0);
    clock.advanceByCycles(SysCtl::kSettleCycles);
    // No time passes after this, so the GPIO clocks have to stop with the reset itself.
    s.reset();
    EXPECT_FALSE(s.gpioClocked(0));
    EXPECT_EQ(s.read(RCC), RCC_RESET);
    EXPECT_EQ(s.read(RCGCGPIO), 0u);
}

// RESC keeps the causes of every reset since software cleared it; a power-on reset clears the
// others. Each case starts from a power-on, then resets for each cause in turn.
TEST(SysCtlTest, ResetCausesGatherUntilSoftwareClearsThem) {
    using C = ResetCause;
    const struct {
        const char* name;
        // Causes applied in order after construction. An empty list never enters the loop, so that
        // case checks that a new model already reports a power-on.
        std::vector<C> resets;
        std::uint32_t cleared;  // written to RESC's bits as 0 before the last reset
        std::uint32_t resc;
    } cases[] = {
        {"power-on only", {}, 0, RESC_POR},
        {"the reset button", {C::External}, 0, RESC_POR | RESC_EXT},
        {"a watchdog after the button", {C::External, C::Watchdog0}, 0, RESC_POR | RESC_EXT | RESC_WDT0},
        {"each watchdog and the software",
         {C::Watchdog1, C::Software, C::Watchdog0},
         0,
         RESC_POR | RESC_WDT1 | RESC_SW | RESC_WDT0},
        {"cleared, then a watchdog", {C::External, C::Watchdog1}, RESC_POR | RESC_EXT, RESC_WDT1},
        {"a power-on clears the others", {C::Watchdog0, C::Software, C::PowerOn}, 0, RESC_POR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clock clock;
        ChipClocks clocks{clock};
        SysCtl s{clock, clocks};
        for (std::size_t n = 0; n < c.resets.size(); ++n) {
            // Software clears a cause by writing its bit as 0, so the value read is written back
            // without the bits to clear. In the one case that does so, POR and EXT are cleared and
            // the last watchdog alone is left.
            if (n + 1 == c.resets.size() && c.cleared) s.write(RESC, s.read(RESC) & ~c.cleared);
            // The model is reset first and the cause recorded afterwards. reset() itself must
            // leave RESC alone, or the causes gathered from earlier resets would be lost.
            s.reset();
            s.recordReset(c.resets[n]);
        }
        EXPECT_EQ(s.read(RESC), c.resc);
    }
}

}  // namespace
}  // namespace sim
