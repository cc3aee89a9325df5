// The timer calls on the host board: the registers each sets, the order TimerConfigure keeps, and
// a timer set up through them timing out at the period asked for.
#include <gtest/gtest.h>

#include "board/reg.h"
#include "board/regs/sysctl.h"
#include "board/regs/timer.h"
#include "platform/sysctl.h"
#include "platform/timer.h"
#include "tests/firmware/platform/access_log.h"

namespace {

// The tests call the driver and then judge it by the registers it leaves, by the order of its
// accesses in the log kept by the base fixture, and in the last test by the interrupt line of the
// model. Most of them work on TIMER1, whose two halves are configured anew by each test that
// depends on a mode; the period test uses half B of a wide timer.
class TimerCallsTest : public sim::test::AccessLogTest {
protected:
    void SetUp() override {
        // This override hides the base version, which has to be called explicitly for its
        // preparation to happen.
        AccessLogTest::SetUp();
        SysCtlPeripheralEnable(SYSCTL_PERIPH_TIMER1);
        SysCtlPeripheralEnable(SYSCTL_PERIPH_WTIMER3);
        // Enabling the two timers leaves accesses in the log that do not belong to the calls under
        // test.
        accesses.clear();
    }
    static constexpr std::uint32_t kBase = TIMER1_BASE;
};

TEST_F(TimerCallsTest, PeripheralEnableGatesTimersWideTimersAndWatchdogs) {
    // The three rows use three different clock gate registers, one for each kind of module.
    const struct {
        std::uint32_t id, rcgc, bit;
    } cases[] = {
        {SYSCTL_PERIPH_TIMER5, RCGCTIMER, 1u << 5},
        {SYSCTL_PERIPH_WTIMER0, RCGCWTIMER, 1u << 0},
        {SYSCTL_PERIPH_WDOG1, RCGCWD, 1u << 1},
    };
    for (const auto& c : cases) {
        SysCtlPeripheralEnable(c.id);
        EXPECT_TRUE(reg::read(SYSCTL_BASE + c.rcgc) & c.bit) << std::hex << c.id;
    }
}

TEST_F(TimerCallsTest, ConfigureDisablesFirstThenSetsTheConfigurationAndBothModes) {
    // The undivided configurations expect timer B's mode to be 0, since timer A's mode then
    // governs the whole timer. The split ones give each half its own mode.
    const struct {
        const char* name;
        std::uint32_t config;
        std::uint32_t cfg, tamr, tbmr;
    } cases[] = {
        {"periodic", TIMER_CFG_PERIODIC, GPTMCFG_CONCATENATED, TnMR_PERIODIC, 0},
        {"one-shot up", TIMER_CFG_ONE_SHOT_UP, GPTMCFG_CONCATENATED, TnMR_ONE_SHOT | TnCDIR, 0},
        {"PWM and edge time", TIMER_CFG_SPLIT_PAIR | TIMER_CFG_A_PWM | TIMER_CFG_B_CAP_TIME, GPTMCFG_SPLIT,
         TnMR_PERIODIC | TnAMS, TnMR_CAPTURE | TnCMR},
        {"edge count up and periodic up", TIMER_CFG_SPLIT_PAIR | TIMER_CFG_A_CAP_COUNT_UP | TIMER_CFG_B_PERIODIC_UP,
         GPTMCFG_SPLIT, TnMR_CAPTURE | TnCDIR, TnMR_PERIODIC | TnCDIR},
        {"the real-time clock", TIMER_CFG_RTC, GPTMCFG_RTC, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both halves are running and the stall bit is set, so the call must clear the two enables
        // and keep TASTALL.
        reg::write(kBase + GPTMCTL, GPTMCTL_TAEN | GPTMCTL_TBEN | GPTMCTL_TASTALL);
        // These bits are in none of the expected modes. They show that the mode register is
        // overwritten and that nothing remains from an earlier use.
        reg::write(kBase + GPTMTAMR, TnMIE | TnSNAPS);
        accesses.clear();
        TimerConfigure(kBase, c.config);
        const std::size_t ctl = find(true, kBase + GPTMCTL);
        const std::size_t cfg = find(true, kBase + GPTMCFG);
        // The search result is checked against the log's size before the entries are looked at.
        ASSERT_LT(cfg, accesses.size());
        EXPECT_LT(ctl, cfg) << "both halves off before the configuration changes";
        EXPECT_EQ(accesses[ctl].value, GPTMCTL_TASTALL);
        EXPECT_EQ(reg::read(kBase + GPTMCFG), c.cfg);
        EXPECT_EQ(reg::read(kBase + GPTMTAMR), c.tamr);
        EXPECT_EQ(reg::read(kBase + GPTMTBMR), c.tbmr);
    }
}

TEST_F(TimerCallsTest, HalfCallsReachTheirHalfsRegisters) {
    // In the split configuration each half has registers of its own, which the comparisons below
    // depend on.
    TimerConfigure(kBase, TIMER_CFG_SPLIT_PAIR | TIMER_CFG_A_PERIODIC | TIMER_CFG_B_PERIODIC);
    const struct {
        const char* name;
        void (*set)(std::uint32_t, std::uint32_t, std::uint32_t);
        std::uint32_t a, b;
    } cases[] = {
        {"load", TimerLoadSet, GPTMTAILR, GPTMTBILR},
        {"match", TimerMatchSet, GPTMTAMATCHR, GPTMTBMATCHR},
        {"prescale", TimerPrescaleSet, GPTMTAPR, GPTMTBPR},
        {"prescale match", TimerPrescaleMatchSet, GPTMTAPMR, GPTMTBPMR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Different values for A and B expose a call that reaches the wrong half or both;
        // TIMER_BOTH must then replace both with one value.
        c.set(kBase, TIMER_A, 0x12);
        c.set(kBase, TIMER_B, 0x34);
        EXPECT_EQ(reg::read(kBase + c.a), 0x12u);
        EXPECT_EQ(reg::read(kBase + c.b), 0x34u);
        c.set(kBase, TIMER_BOTH, 0x56);
        EXPECT_EQ(reg::read(kBase + c.a), 0x56u);
        EXPECT_EQ(reg::read(kBase + c.b), 0x56u);
    }
    // The getters are checked against 0x56, which the last write to both halves left behind.
    EXPECT_EQ(TimerLoadGet(kBase, TIMER_B), 0x56u);
    EXPECT_EQ(TimerMatchGet(kBase, TIMER_A), 0x56u);
    EXPECT_EQ(TimerPrescaleGet(kBase, TIMER_A), 0x56u);
}

TEST_F(TimerCallsTest, ControlCallsSetTheirFieldOfEachHalfNamed) {
    const struct {
        const char* name;
        std::uint32_t timer;
        // Calls that take a third argument are wrapped in lambdas without captures, which convert
        // to this plain function pointer.
        void (*call)(std::uint32_t, std::uint32_t);
        std::uint32_t ctl;
    } cases[] = {
        {"enable A", TIMER_A, TimerEnable, GPTMCTL_TAEN},
        {"enable both", TIMER_BOTH, TimerEnable, GPTMCTL_TAEN | GPTMCTL_TBEN},
        {"trigger B", TIMER_B, [](std::uint32_t b, std::uint32_t t) { TimerControlTrigger(b, t, true); },
         GPTMCTL_TBOTE},
        {"stall both", TIMER_BOTH, [](std::uint32_t b, std::uint32_t t) { TimerControlStall(b, t, true); },
         GPTMCTL_TASTALL | GPTMCTL_TBSTALL},
        {"invert A", TIMER_A, [](std::uint32_t b, std::uint32_t t) { TimerControlLevel(b, t, true); }, GPTMCTL_TAPWML},
        {"falling edges of B", TIMER_B,
         [](std::uint32_t b, std::uint32_t t) { TimerControlEvent(b, t, TIMER_EVENT_NEG_EDGE); },
         GPTMCTL_EVENT_NEG << GPTMCTL_TBEVENT_SHIFT},
        {"both edges of both", TIMER_BOTH,
         [](std::uint32_t b, std::uint32_t t) { TimerControlEvent(b, t, TIMER_EVENT_BOTH_EDGES); },
         GPTMCTL_EVENT_BOTH << GPTMCTL_TAEVENT_SHIFT | GPTMCTL_EVENT_BOTH << GPTMCTL_TBEVENT_SHIFT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from 0, the whole register must equal the bits this one call sets.
        reg::write(kBase + GPTMCTL, 0);
        c.call(kBase, c.timer);
        EXPECT_EQ(reg::read(kBase + GPTMCTL), c.ctl);
    }
    // The off calls clear only their field.
    reg::write(kBase + GPTMCTL, GPTMCTL_WRITABLE);
    // With all writable bits set, each call below may clear only its own field. The positive edge
    // is encoded as 0, so choosing it empties timer A's event field.
    TimerDisable(kBase, TIMER_B);
    TimerControlStall(kBase, TIMER_A, false);
    TimerControlEvent(kBase, TIMER_A, TIMER_EVENT_POS_EDGE);
    EXPECT_EQ(reg::read(kBase + GPTMCTL),
              GPTMCTL_WRITABLE & ~(GPTMCTL_TBEN | GPTMCTL_TASTALL | GPTMCTL_EVENT_MASK << GPTMCTL_TAEVENT_SHIFT));
}

TEST_F(TimerCallsTest, MatchAndPwmInterruptsAlsoSetTheirModeBits) {
    TimerConfigure(kBase, TIMER_CFG_SPLIT_PAIR | TIMER_CFG_A_PERIODIC | TIMER_CFG_B_PWM);
    // The mask bit alone is not enough for two of these sources: a match also needs TnMIE in the
    // half's mode register, and a PWM event needs TnPWMIE.
    TimerIntEnable(kBase, TIMER_TIMA_MATCH | TIMER_TIMA_TIMEOUT | TIMER_CAPB_EVENT);
    EXPECT_EQ(reg::read(kBase + GPTMIMR), GPTMINT_TAM | GPTMINT_TATO | GPTMINT_CBE);
    EXPECT_EQ(reg::read(kBase + GPTMTAMR), TnMR_PERIODIC | TnMIE);
    EXPECT_EQ(reg::read(kBase + GPTMTBMR), TnMR_PERIODIC | TnAMS | TnPWMIE);
    // The disable takes back the mode bits along with the mask bits, while the timeout, which was
    // not named, stays enabled.
    TimerIntDisable(kBase, TIMER_TIMA_MATCH | TIMER_CAPB_EVENT);
    EXPECT_EQ(reg::read(kBase + GPTMIMR), GPTMINT_TATO);
    EXPECT_EQ(reg::read(kBase + GPTMTAMR), TnMR_PERIODIC);
    EXPECT_EQ(reg::read(kBase + GPTMTBMR), TnMR_PERIODIC | TnAMS);
    // A capture event of an edge-time half is no PWM interrupt.
    TimerConfigure(kBase, TIMER_CFG_SPLIT_PAIR | TIMER_CFG_A_CAP_TIME);
    // Half A is in capture mode here, so the same kind of event flag must leave TnPWMIE clear.
    TimerIntEnable(kBase, TIMER_CAPA_EVENT);
    EXPECT_EQ(reg::read(kBase + GPTMTAMR), TnMR_CAPTURE | TnCMR);
}

TEST_F(TimerCallsTest, APeriodicTimerSetUpThroughTheCallsTimesOutAtItsLoadPlusOne) {
    TimerConfigure(WTIMER3_BASE, TIMER_CFG_SPLIT_PAIR | TIMER_CFG_B_PERIODIC);
    // The count passes through the load value and 0, so a load of 49,999 gives a period of 50,000
    // cycles.
    TimerLoadSet(WTIMER3_BASE, TIMER_B, 49'999);
    TimerIntEnable(WTIMER3_BASE, TIMER_TIMB_TIMEOUT);
    TimerEnable(WTIMER3_BASE, TIMER_B);
    // The interrupt line is checked on two neighbouring cycles counted from here, down at 49,998
    // and up at 49,999, which pins the timeout to a single cycle.
    const sim::Cycles enabled = host.board.clock.cycles();
    // Looked at on the model: a register read through the calls takes time of its own.
    host.board.clock.advanceToCycle(enabled + 49'998);
    EXPECT_FALSE(host.board.scs.interruptLine(WTIMER3B_IRQ));
    host.board.clock.advanceToCycle(enabled + 49'999);
    EXPECT_TRUE(host.board.scs.interruptLine(WTIMER3B_IRQ));
    EXPECT_EQ(TimerIntStatus(WTIMER3_BASE, true), TIMER_TIMB_TIMEOUT);
    TimerIntClear(WTIMER3_BASE, TIMER_TIMB_TIMEOUT);
    // The unmasked status is read this time, so the event itself must be gone and not just hidden
    // by the mask.
    EXPECT_EQ(TimerIntStatus(WTIMER3_BASE, false), 0u);
    EXPECT_FALSE(host.board.scs.interruptLine(WTIMER3B_IRQ));
    // Counting down: the value read is below the load and falls.
    const std::uint32_t first = TimerValueGet(WTIMER3_BASE, TIMER_B);
    // Each read takes simulated time, so the second value is lower. The timer has only just
    // reloaded, so no wrap comes between the two reads.
    const std::uint32_t second = TimerValueGet(WTIMER3_BASE, TIMER_B);
    EXPECT_LT(second, first);
    EXPECT_LE(first, 49'999u);
}

}  // namespace
