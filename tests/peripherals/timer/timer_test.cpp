// The general-purpose timers' behaviour on the clock alone: periods per configuration, load and
// prescaler, the count as its registers show it, match interrupts, PWM duty and edges, edge-time
// and edge-count capture, snapshots, deferred loads and matches, the daisy chain, the stall, the
// synchronisation and the ADC trigger.
#include "sim/peripherals/timer/timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/regs/timer.h"
#include "sim/time/clock.h"

namespace sim {
namespace {

// The mode words the tests write to GPTMTAMR or GPTMTBMR, adding direction, match, snapshot or
// deferral bits as a case needs them. TnAMS turns the periodic mode into PWM, and TnCMR tells
// edge-time capture from edge-count capture.
constexpr std::uint32_t kPeriodic = TnMR_PERIODIC;
constexpr std::uint32_t kOneShot = TnMR_ONE_SHOT;
constexpr std::uint32_t kPwm = TnMR_PERIODIC | TnAMS;
constexpr std::uint32_t kEdgeTime = TnMR_CAPTURE | TnCMR;
constexpr std::uint32_t kEdgeCount = TnMR_CAPTURE;
constexpr std::uint32_t kAllInterrupts = 0x10F1F;

// Puts recorders around one timer: time-outs, CCP0's levels and the rises of both interrupt lines
// are noted as cycles since `started`, so that the tables can hold plain cycle numbers. The
// vectors outlive a rebuild, so a test that loops over cases clears the ones it compares.
class TimerTest : public ::testing::Test {
protected:
    void build(bool wide = false, unsigned instance = 1) {
        // The old subscriptions go while the timer they belong to still exists. The new ones are
        // added in a fixed order, ADC trigger, CCP, line A, line B, and
        // InterruptLinesFollowTheMaskAndTheClear relies on it to drop the last two.
        watches.clear();
        timer = std::make_unique<Timer>(clock, clocks, debug, instance, wide);
        watches.push_back(timer->adcTrigger.subscribe([this] { timeouts.push_back(clock.cycles() - started); }));
        watches.push_back(timer->ccpDriveChanged.subscribe([this](unsigned ccp) {
            // The event carries just the number of the pin, so the level is read back from the
            // timer.
            if (ccp == 0) drives.emplace_back(clock.cycles() - started, timer->ccpDrive(0));
        }));
        for (unsigned h = 0; h < Timer::kHalves; ++h)
            watches.push_back(timer->interruptLines()[h]->subscribe([this, h](bool high) {
                // Only rises are recorded. The line has to fall between two events for the second
                // to show, which is why the handler below clears the interrupt.
                if (!high) return;
                (h == 0 ? lineA : lineB).push_back(clock.cycles() - started);
                // The handler clears what it was raised for.
                const std::uint32_t raised = timer->read(GPTMMIS);
                // The clear runs as an event of its own with no delay, not inside the notification
                // that is still being delivered. It clears the bits seen at the rise, so one
                // raised later stays pending.
                clock.scheduleIn(Time{}, [this, raised] { timer->write(GPTMICR, raised); });
            }));
    }
    void w(std::uint32_t offset, std::uint32_t value) { timer->write(offset, value); }
    std::uint32_t r(std::uint32_t offset) { return timer->read(offset); }
    // Timer A (or B) configured and enabled now; times below count from here.
    void run(std::uint32_t cfg, unsigned half, std::uint32_t mode, std::uint32_t load, std::uint32_t prescale = 0,
             std::uint32_t ctl = 0) {
        // Everything is written while the half is still off and the enable comes last, so cycle 0
        // counts with the complete set-up.
        w(GPTMCFG, cfg);
        w(half == 0 ? GPTMTAMR : GPTMTBMR, mode);
        w(half == 0 ? GPTMTAILR : GPTMTBILR, load);
        w(half == 0 ? GPTMTAPR : GPTMTBPR, prescale);
        enable(half, ctl);
    }
    void enable(unsigned half, std::uint32_t ctl = 0) {
        // Set before the write, because enabling can change an output in the same cycle and the
        // recorder subtracts this value.
        started = clock.cycles();
        // The bits are given as Timer A's and shifted into place for Timer B, and the other half's
        // bits are kept. TAOTE is always added, since `timeouts` is fed by the ADC trigger.
        w(GPTMCTL, r(GPTMCTL) | (ctl | GPTMCTL_TAEN | GPTMCTL_TAOTE) << (half * GPTMCTL_B_SHIFT));
    }
    // Counts from the enable and not from the current time: advance(100) followed by advance(400)
    // ends at cycle 400.
    void advance(Cycles after) { clock.advanceToCycle(started + after); }

    // Runs on through every build of a test, so a later case does not start at cycle 0.
    Clock clock;
    ChipClocks clocks{clock};
    DebugHalt debug;
    std::unique_ptr<Timer> timer;
    Cycles started = 0;
    std::vector<Cycles> timeouts;  // every ADC trigger: the time-outs of halves with TnOTE
    std::vector<Cycles> lineA, lineB;
    std::vector<std::pair<Cycles, Drive>> drives;  // CCP0's
    // Declared last and so destroyed first, before the timer and the vectors that the callbacks
    // use.
    std::vector<Subscription> watches;
};

TEST_F(TimerTest, TimeOutsPerConfigurationLoadAndPrescaler) {
    const struct {
        const char* name;
        bool wide;
        std::uint32_t cfg, mode, load, prescale;
        std::uint32_t upperLoad;  // a wide timer's Timer B load register: the upper half of a 64-bit load
        // Counting down, the first time-out comes at (load + 1) x (prescale + 1) - 1 and the next
        // ones a full period apart: load 999 with prescale 3 gives 1000 x 4 - 1 = 3999, then 7999.
        // Counting up, the prescaler is the upper part of the load instead: 2 and 0x1000 make
        // 0x21000, and the period is one more.
        std::vector<Cycles> timeouts;
    } cases[] = {
        {"16-bit down", false, GPTMCFG_SPLIT, kPeriodic, 999, 0, 0, {999, 1999, 2999}},
        {"16-bit down, true prescaler /4", false, GPTMCFG_SPLIT, kPeriodic, 999, 3, 0, {3999, 7999, 11999}},
        {"16-bit down, prescaler /256", false, GPTMCFG_SPLIT, kPeriodic, 0xFFFF, 0xFF, 0, {16777215, 33554431}},
        {"16-bit up", false, GPTMCFG_SPLIT, kPeriodic | TnCDIR, 999, 0, 0, {999, 1999}},
        {"16-bit up, prescaler as the upper bits",
         false,
         GPTMCFG_SPLIT,
         kPeriodic | TnCDIR,
         0x1000,
         2,
         0,
         {0x21000, 2 * 0x21000 + 1}},
        {"16-bit one-shot", false, GPTMCFG_SPLIT, kOneShot, 500, 0, 0, {500}},
        {"32-bit concatenated", false, GPTMCFG_CONCATENATED, kPeriodic, 199999, 0, 0, {199999, 399999}},
        {"32-bit concatenated up", false, GPTMCFG_CONCATENATED, kPeriodic | TnCDIR, 199999, 0, 0, {199999, 399999}},
        {"32-bit wide split, prescaler /10", true, GPTMCFG_SPLIT, kPeriodic, 100000, 9, 0, {1000009, 2000019}},
        {"64-bit concatenated", true, GPTMCFG_CONCATENATED, kOneShot, 0, 0, 1, {Cycles{1} << 32}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        timeouts.clear();
        build(c.wide);
        // Has to come before run. On a concatenated 16/32-bit timer this register is the upper
        // half of the load, and a 0 written afterwards would cut 199999 (0x30D3F) down to 0xD3F.
        w(GPTMTBILR, c.upperLoad);
        run(c.cfg, 0, c.mode, c.load, c.prescale);
        // One cycle past the last time-out, where a one-shot counter shows its load again and no
        // further time-out is due.
        advance(c.timeouts.back() + 1);
        EXPECT_EQ(timeouts, c.timeouts);
        EXPECT_TRUE(r(GPTMRIS) & GPTMINT_TATO);
        // A one-shot timer stops with its load back in the counter.
        if ((c.mode & TnMR_MASK) == TnMR_ONE_SHOT) {
            EXPECT_EQ(r(GPTMCTL) & GPTMCTL_TAEN, 0u);
            EXPECT_EQ(r(GPTMTAR), c.load);
        }
    }
}

TEST_F(TimerTest, TheCountAsItsRegistersShowIt) {
    const struct {
        const char* name;
        bool wide;
        std::uint32_t mode, load, prescale;
        Cycles at;
        // With load 9 and prescaler 2 a count lasts 3 clocks and a period 30, so both parts are 0
        // at cycle 29 and start over at 30. In the wide case 7 clocks are one count of 5 and 2
        // more: the count is 999 and the prescaler 4 - 2 = 2.
        std::uint32_t tar, tapv;
    } cases[] = {
        // Down with a true prescaler: bits 23:16 hold the prescaler, counting PR .. 0 every count.
        {"start", false, kPeriodic, 9, 2, 0, 0x00020009, 2},
        {"one clock on", false, kPeriodic, 9, 2, 1, 0x00010009, 1},
        {"next count", false, kPeriodic, 9, 2, 3, 0x00020008, 2},
        {"the last count", false, kPeriodic, 9, 2, 29, 0x00000000, 0},
        {"reloaded", false, kPeriodic, 9, 2, 30, 0x00020009, 2},
        // Up, the prescaler extending the count: the seventeenth bit is the prescaler's first.
        {"up past 16 bits", false, kPeriodic | TnCDIR, 0xFFFF, 1, 0x10000, 0x00010000, 1},
        // A wide timer's count is 32 bits; the prescaler shows in TnPV only.
        {"wide", true, kPeriodic, 1000, 4, 7, 999, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.wide);
        run(GPTMCFG_SPLIT, 0, c.mode, c.load, c.prescale);
        advance(c.at);
        EXPECT_EQ(r(GPTMTAR), c.tar);
        EXPECT_EQ(r(GPTMTAV), c.tar);
        EXPECT_EQ(r(GPTMTAPV), c.tapv);
    }
}

TEST_F(TimerTest, MatchInterrupts) {
    const struct {
        const char* name;
        // A down count of load 999 reaches 400 after 599 clocks, an up count after 400. The
        // prescaler has to match as well: loaded with 3 it runs 3 .. 0, so a prescaler match of 5
        // gives no interrupt.
        std::uint32_t mode, load, prescale, match, prescaleMatch;
        std::vector<Cycles> matches;
    } cases[] = {
        {"down", kPeriodic | TnMIE, 999, 0, 400, 0, {599, 1599}},
        {"up", kPeriodic | TnMIE | TnCDIR, 999, 0, 400, 0, {400, 1400}},
        // The counter at 50 with the prescaler at 1: 399 - (50 x 4 + 1) clocks in.
        {"down with the prescaler", kPeriodic | TnMIE, 99, 3, 50, 1, {198, 598, 998, 1398}},
        {"a prescaler match the prescaler never reaches", kPeriodic | TnMIE, 99, 3, 50, 5, {}},
        {"without TnMIE", kPeriodic, 999, 0, 400, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lineA.clear();
        build();
        // With only the match bit unmasked, time-outs raise no line and lineA holds matches alone.
        // The mask is open in the last case too, so there it is the missing TnMIE that keeps the
        // line quiet.
        w(GPTMIMR, GPTMINT_TAM);
        w(GPTMTAMATCHR, c.match);
        w(GPTMTAPMR, c.prescaleMatch);
        run(GPTMCFG_SPLIT, 0, c.mode, c.load, c.prescale);
        advance(1700);
        EXPECT_EQ(lineA, c.matches);
    }
}

// Levels of CCP0 as (length, level) runs from the enable, up to `until`.
std::vector<std::pair<Cycles, Drive>> runs(const std::vector<std::pair<Cycles, Drive>>& changes, Cycles until) {
    std::vector<std::pair<Cycles, Drive>> result;
    for (std::size_t n = 0; n < changes.size(); ++n) {
        // A run ends where the next change begins, and the last one at `until`. Changes at 0, 750,
        // 1000 and 1750 up to 2000 give the lengths 750, 250, 750 and 250.
        const Cycles end = n + 1 < changes.size() ? changes[n + 1].first : until;
        result.emplace_back(end - changes[n].first, changes[n].second);
    }
    return result;
}

TEST_F(TimerTest, PwmDuty) {
    using D = Drive;
    const struct {
        const char* name;
        // The output is high while the count is above the match and low from the match down to 0.
        // Load 999 with match 249 is high for the 750 counts 999 .. 250 and low for the 250 counts
        // 249 .. 0. At a match equal to the load no count lies above it, so the output stays low
        // unless TnPLO is set.
        std::uint32_t load, prescale, match, prescaleMatch, extraMode, ctl;
        std::vector<std::pair<Cycles, Drive>> runs;  // over the first 2 periods
    } cases[] = {
        {"a quarter low", 999, 0, 249, 0, 0, 0, {{750, D::High}, {250, D::Low}, {750, D::High}, {250, D::Low}}},
        {"inverted", 999, 0, 249, 0, 0, GPTMCTL_TAPWML, {{750, D::Low}, {250, D::High}, {750, D::Low}, {250, D::High}}},
        {"match 0: low for one clock", 999, 0, 0, 0, 0, 0, {{999, D::High}, {1, D::Low}, {999, D::High}, {1, D::Low}}},
        {"prescaler as the upper bits",
         999,
         1,
         999,
         0,
         0,
         0,
         {{65536, D::High}, {1000, D::Low}, {65536, D::High}, {1000, D::Low}}},
        {"match above the load: always high", 999, 0, 1000, 0, 0, 0, {{2000, D::High}}},
        {"match at the load: always low", 999, 0, 999, 0, 0, 0, {{2000, D::Low}}},
        {"match at the load with TnPLO: always high", 999, 0, 999, 0, TnPLO, 0, {{2000, D::High}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drives.clear();
        build();
        w(GPTMTAMATCHR, c.match);
        w(GPTMTAPMR, c.prescaleMatch);
        // In PWM the prescaler extends the load upwards: prescale 1 and load 999 make 65536 + 999
        // + 1 = 66536 clocks.
        const Cycles period = (Cycles{c.prescale} << 16 | c.load) + 1;
        // Recorded from the enable, where the output takes its first level.
        w(GPTMCFG, GPTMCFG_SPLIT);
        w(GPTMTAMR, kPwm | c.extraMode);
        w(GPTMTAILR, c.load);
        w(GPTMTAPR, c.prescale);
        // Drops the changes the set-up itself may have caused. This is why the registers are
        // written here one by one and not through run, which leaves no gap before the enable.
        drives.clear();
        enable(0, c.ctl);
        // An output that already had its first level at the enable reports no change, so the level
        // is read and entered at cycle 0.
        drives.insert(drives.begin(), {0, timer->ccpDrive(0)});
        // If the enable did report a change at cycle 0, the inserted entry doubles it and would
        // show up as a run of length 0.
        if (drives.size() > 1 && drives[1].first == 0) drives.erase(drives.begin());
        // Stops one cycle short of the second reload: a rising edge at 2 x period would add a last
        // run of length 0.
        advance(2 * period - 1);
        EXPECT_EQ(runs(drives, 2 * period), c.runs);
    }
}

TEST_F(TimerTest, PwmInterruptOnTheEdgesTnEventSelects) {
    const struct {
        const char* name;
        std::uint32_t event;
        // With load 99 and match 24 the output falls after 99 - 24 = 75 clocks and rises at the
        // reload, at 100.
        std::vector<Cycles> interrupts;
    } cases[] = {
        {"rising", GPTMCTL_EVENT_POS, {100, 200}},
        {"falling", GPTMCTL_EVENT_NEG, {75, 175}},
        {"both", GPTMCTL_EVENT_BOTH, {75, 100, 175, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lineA.clear();
        build();
        w(GPTMIMR, GPTMINT_CAE);
        w(GPTMTAMATCHR, 24);
        run(GPTMCFG_SPLIT, 0, kPwm | TnPWMIE, 99, 0, c.event << GPTMCTL_TAEVENT_SHIFT);
        advance(200);
        EXPECT_EQ(lineA, c.interrupts);
    }
}

TEST_F(TimerTest, EdgeTimeCapturesTheCountAtEachSelectedEdge) {
    const struct {
        const char* name;
        std::uint32_t event;
        bool up;
        // Load 0xFFFF and prescaler 0xFF start a 24-bit count at 0xFFFFFF, so an edge at cycle 350
        // captures 0xFFFFFF - 350. Counting up starts at 0 and captures the cycle itself. An edge
        // that is not selected leaves the earlier capture standing.
        std::vector<std::uint32_t> captures;  // TBR after each of the edges at 100 (rising), 150, 350, 400
    } cases[] = {
        {"rising, down", GPTMCTL_EVENT_POS, false, {0xFFFFFF - 100, 0xFFFFFF - 100, 0xFFFFFF - 350, 0xFFFFFF - 350}},
        {"falling, down", GPTMCTL_EVENT_NEG, false, {0xFFFFFF, 0xFFFFFF - 150, 0xFFFFFF - 150, 0xFFFFFF - 400}},
        {"both, up", GPTMCTL_EVENT_BOTH, true, {100, 150, 350, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lineB.clear();
        build();
        w(GPTMIMR, GPTMINT_CBE);
        run(GPTMCFG_SPLIT, 1, kEdgeTime | (c.up ? TnCDIR : 0), 0xFFFF, 0xFF, c.event << GPTMCTL_TAEVENT_SHIFT);
        // Before the first edge TnR holds the start as TnV has it.
        std::vector<std::uint32_t> seen;
        // The input starts low, so the toggles in the loop make the edges at 100 and 350 rising
        // and those at 150 and 400 falling.
        bool level = false;
        for (const Cycles at : {100, 150, 350, 400}) {
            advance(at);
            level = !level;
            timer->setCaptureInput(1, level);
            seen.push_back(r(GPTMTBR));
        }
        if (!c.up) {
            // The first falling-edge capture comes at 150: before it TBR still shows the start.
            if (c.event == GPTMCTL_EVENT_NEG) EXPECT_EQ(seen[0], 0u);
            seen[0] = c.captures[0];
        }
        EXPECT_EQ(seen, c.captures);
        EXPECT_EQ(r(GPTMTBPS), seen.back() >> 16) << "the prescaler's part of the last capture";
        EXPECT_FALSE(lineB.empty());
    }
}

TEST_F(TimerTest, EdgeCountStopsAtTheMatchCountingDownAndGoesOnCountingUp) {
    build();
    w(GPTMIMR, GPTMINT_CAM);
    // From 10 down to 7 takes three edges, so the match comes with the third one, at cycle 30.
    w(GPTMTAMATCHR, 7);
    run(GPTMCFG_SPLIT, 0, kEdgeCount, 10, 0, GPTMCTL_EVENT_POS << GPTMCTL_TAEVENT_SHIFT);
    for (int edge = 1; edge <= 3; ++edge) {
        advance(10 * edge);
        timer->setCaptureInput(0, true);
        // The third edge is left out here because it stops the timer and reloads the counter,
        // which the checks after the loop cover.
        if (edge < 3) EXPECT_EQ(r(GPTMTAR), 10u - edge);
        advance(10 * edge + 5);
        timer->setCaptureInput(0, false);  // falling edges are not counted
    }
    EXPECT_EQ(lineA, std::vector<Cycles>{30});
    EXPECT_EQ(r(GPTMCTL) & GPTMCTL_TAEN, 0u) << "stopped";
    EXPECT_EQ(r(GPTMTAR), 10u) << "reloaded";
    // The input was taken low at cycle 35, so this is a real rising edge and it is the stopped
    // timer that ignores it.
    timer->setCaptureInput(0, true);
    EXPECT_EQ(r(GPTMTAR), 10u) << "a stopped counter counts nothing";

    build();
    bool level = false;
    w(GPTMTAMATCHR, 2);
    w(GPTMIMR, GPTMINT_CAM);
    lineA.clear();
    // Counting both edges up to the match of 2, the count goes 1, 2, 1, 2, 1: a match on the
    // second and fourth edge and 1 left after the fifth.
    run(GPTMCFG_SPLIT, 0, kEdgeCount | TnCDIR, 0xFFFF, 0, GPTMCTL_EVENT_BOTH << GPTMCTL_TAEVENT_SHIFT);
    for (int edge = 1; edge <= 5; ++edge) {
        advance(10 * edge);
        level = !level;
        timer->setCaptureInput(0, level);
    }
    EXPECT_EQ(lineA, (std::vector<Cycles>{20, 40}));
    EXPECT_EQ(r(GPTMTAR), 1u) << "from 0 again after each match";
    EXPECT_TRUE(r(GPTMCTL) & GPTMCTL_TAEN);
}

TEST_F(TimerTest, SnapshotKeepsTheCountOfTheLastTimeOut) {
    build();
    run(GPTMCFG_SPLIT, 0, kPeriodic | TnCDIR | TnSNAPS, 99);
    advance(50);
    EXPECT_EQ(r(GPTMTAR), 50u) << "live until the first time-out";
    // A period is 100 cycles, so the time-out at 99 has been captured and the counter is at 50 in
    // its second turn.
    advance(150);
    EXPECT_EQ(r(GPTMTAR), 99u);
    EXPECT_EQ(r(GPTMTAV), 50u) << "the free-running value goes on";
}

TEST_F(TimerTest, LoadAndMatchWritesTakeEffectAtOnceOrAtTheNextTimeOut) {
    const struct {
        const char* name;
        std::uint32_t mode;
        // The period is 200, so at 250 the count is 149. Written at once, 49 restarts it there:
        // 250 + 49 = 299, then every 50. With TnILD the running period ends at 399 first, and the
        // new load gives 449.
        std::vector<Cycles> timeouts;
    } cases[] = {
        // At 250, 249 counts into the second period, the load becomes 49.
        {"at once: the count restarts from the new load", kPeriodic, {199, 299, 349}},
        {"TnILD: at the next time-out", kPeriodic | TnILD, {199, 399, 449}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        timeouts.clear();
        build();
        run(GPTMCFG_SPLIT, 0, c.mode, 199);
        advance(250);
        w(GPTMTAILR, 49);
        advance(c.timeouts.back());
        EXPECT_EQ(timeouts, c.timeouts);
    }
    const struct {
        const char* name;
        std::uint32_t mode;
        // Match 100 is reached 99 cycles into a period and match 130 after 69. At 250 the count is
        // 149, so the new match is still ahead at 269. With TnMRSU the old one holds to the end of
        // the period, giving 299 and then 400 + 69 = 469.
        std::vector<Cycles> matches;
    } matchCases[] = {
        {"match at once", kPeriodic | TnMIE, {99, 269, 469}},
        {"TnMRSU: match at the next time-out", kPeriodic | TnMIE | TnMRSU, {99, 299, 469}},
    };
    for (const auto& c : matchCases) {
        SCOPED_TRACE(c.name);
        lineA.clear();
        build();
        w(GPTMIMR, GPTMINT_TAM);
        w(GPTMTAMATCHR, 100);
        run(GPTMCFG_SPLIT, 0, c.mode, 199);
        advance(250);
        w(GPTMTAMATCHR, 130);
        advance(470);
        EXPECT_EQ(lineA, c.matches);
    }
}

TEST_F(TimerTest, WritingTheValueRegisterSetsTheCounterButNotThePrescaler) {
    build();
    run(GPTMCFG_SPLIT, 0, kPeriodic, 999, 4);
    advance(2);  // counter 999, prescaler 2
    // Only the low 16 bits are taken. The 0xFF on top does not reach the prescaler, which still
    // reads 2 in the next check.
    w(GPTMTAV, 0xFF000010);
    EXPECT_EQ(r(GPTMTAR), 0x00020010u);
    // From cycle 2 the prescaler needs 2 more clocks to finish its count, and the 16 counts below
    // take 5 each: the time-out is at 84.
    advance(2 + 0x10 * 5 + 2);
    EXPECT_EQ(timeouts, std::vector<Cycles>{2 + 0x10 * 5 + 2});
}

TEST_F(TimerTest, WaitOnTriggerStartsAtThePreviousTimersTimeOut) {
    build();
    w(GPTMCFG, GPTMCFG_SPLIT);
    w(GPTMTAMR, kOneShot);
    w(GPTMTAILR, 100);
    w(GPTMTBMR, kPeriodic | TnWOT);
    w(GPTMTBILR, 50);
    started = clock.cycles();
    // One store enables both halves in the same cycle, with `started` set by hand just before it.
    // Both have TnOTE, so `timeouts` mixes them: 100 is Timer A's, then 150 and 201 are Timer B's,
    // counting 50 from there.
    w(GPTMCTL, (GPTMCTL_TAEN | GPTMCTL_TAOTE) | (GPTMCTL_TAEN | GPTMCTL_TAOTE) << GPTMCTL_B_SHIFT);
    advance(100);
    EXPECT_EQ(r(GPTMTBR), 50u) << "Timer B waits";
    advance(202);
    EXPECT_EQ(timeouts, (std::vector<Cycles>{100, 150, 201}));

    // Timer A of this module waits for the module before it.
    timeouts.clear();
    build();
    std::vector<Cycles> out;
    const Subscription chained = timer->chainOut.subscribe([&] { out.push_back(clock.cycles()); });
    run(GPTMCFG_CONCATENATED, 0, kOneShot | TnWOT, 30);
    // Enabled but waiting, the timer lets 500 cycles pass without counting, so the time-out at 530
    // is measured from chainIn.
    advance(500);
    EXPECT_TRUE(timeouts.empty());
    timer->chainIn();
    advance(530);
    EXPECT_EQ(timeouts, std::vector<Cycles>{530});
    // This recorder notes absolute cycles, unlike `timeouts`, so the start is added.
    EXPECT_EQ(out, std::vector<Cycles>{started + 530}) << "and passes its own time-out on";
}

TEST_F(TimerTest, StallStopsAHalfWhileTheCoreIsHalted) {
    for (const bool stall : {false, true}) {
        SCOPED_TRACE(stall ? "TASTALL" : "no stall");
        debug.set(false);
        build();
        run(GPTMCFG_SPLIT, 0, kPeriodic, 999, 0, stall ? GPTMCTL_TASTALL : 0);
        advance(100);
        debug.set(true);
        advance(400);
        EXPECT_EQ(r(GPTMTAR), stall ? 899u : 599u);
        debug.set(false);
        advance(500);
        // The halt lasted from 100 to 400. A stalled half has counted 100 + 100 cycles by now and
        // shows 999 - 200 = 799, the other has counted all 500.
        EXPECT_EQ(r(GPTMTAR), stall ? 799u : 499u);
    }
}

TEST_F(TimerTest, SynchronisingTimesOutTheHalvesNamed) {
    build(false, 0);
    std::vector<std::uint32_t> written;
    const Subscription sync = timer->syncWritten.subscribe([&](std::uint32_t v) { written.push_back(v); });
    run(GPTMCFG_SPLIT, 0, kPeriodic, 999);
    w(GPTMSYNC, GPTMSYNC_TA);
    // The register write only announces which halves are named. It times nothing out, as the list
    // of time-outs further down begins at 300.
    EXPECT_EQ(written, std::vector<std::uint32_t>{GPTMSYNC_TA});
    advance(300);
    // Here the halves are given as Timer A, Timer B. The time-out is forced at 300, the reload
    // follows on the next clock, and a full period of 1000 ends at 1300.
    timer->sync(true, false);
    EXPECT_EQ(timeouts, std::vector<Cycles>{300});
    advance(1300);
    EXPECT_EQ(timeouts, (std::vector<Cycles>{300, 1300})) << "the period starts again from the sync";
}

TEST_F(TimerTest, InterruptLinesFollowTheMaskAndTheClear) {
    build();
    lineA.clear();
    watches.resize(2);  // only the ADC and CCP watches: this test clears the interrupts itself
    std::vector<bool> a, b;
    watches.push_back(timer->interruptLines()[0]->subscribe([&](bool high) { a.push_back(high); }));
    watches.push_back(timer->interruptLines()[1]->subscribe([&](bool high) { b.push_back(high); }));
    run(GPTMCFG_SPLIT, 1, kPeriodic, 9);
    advance(9);
    EXPECT_EQ(r(GPTMRIS), GPTMINT_TBTO);
    EXPECT_EQ(r(GPTMMIS), 0u);
    EXPECT_TRUE(b.empty()) << "masked";
    // The time-out is already pending in GPTMRIS, so opening the mask is enough to raise the line.
    w(GPTMIMR, GPTMINT_TBTO);
    EXPECT_EQ(b, std::vector<bool>{true});
    EXPECT_EQ(r(GPTMMIS), GPTMINT_TBTO);
    w(GPTMICR, GPTMINT_TATO);  // another bit: nothing changes
    EXPECT_EQ(b, std::vector<bool>{true});
    w(GPTMICR, GPTMINT_TBTO);
    EXPECT_EQ(b, (std::vector<bool>{true, false}));
    EXPECT_TRUE(a.empty()) << "Timer B's events stay off Timer A's line";
}

TEST_F(TimerTest, TheAdcTriggerNeedsTnOte) {
    build();
    std::vector<Cycles> triggers;
    const Subscription adc = timer->adcTrigger.subscribe([&] { triggers.push_back(clock.cycles()); });
    w(GPTMCFG, GPTMCFG_SPLIT);
    w(GPTMTAMR, kPeriodic);
    w(GPTMTAILR, 99);
    // Written directly because enable would set TAOTE as well. The 250 cycles that follow hold two
    // time-outs, at 99 and 199, which must not trigger.
    w(GPTMCTL, GPTMCTL_TAEN);
    clock.advanceByCycles(250);
    EXPECT_TRUE(triggers.empty());
    w(GPTMCTL, GPTMCTL_TAEN | GPTMCTL_TAOTE);
    clock.advanceByCycles(99);
    EXPECT_EQ(triggers.size(), 1u);
}

TEST_F(TimerTest, AChangeOfTheSystemClockChangesNoCountInItsCycles) {
    build();
    run(GPTMCFG_SPLIT, 0, kPeriodic, 999);
    advance(500);
    // The 500 cycles before this last 62.5 ns each and the 2500 after it 12.5 ns, so both
    // stretches take 31.25 microseconds. The time-outs, counted in cycles, do not move.
    clocks.system.set(80'000'000);
    advance(3000);
    EXPECT_EQ(timeouts, (std::vector<Cycles>{999, 1999, 2999}));
    EXPECT_EQ(clock.now(), 500 * periodOf(16'000'000) + 2500 * periodOf(80'000'000)) << "the cycles after it shorter";
}

}  // namespace
}  // namespace sim
