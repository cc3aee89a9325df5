// The switch-driven LED cycler run on the host: switches scripted on the board model, the LED's
// colour history and the program's globals observed.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "sim/host/host_board.h"

// The program's own globals and routines.
extern int i;
extern int delay;
void delayM(int n);
int sample_main();

namespace {

using sim::Cycles;

// The host board's clock runs at the reset clock; these tests count in its cycles.
sim::Time atCycle(Cycles c) { return sim::kResetCycle * c; }

constexpr Cycles kPressWait = 100 * sim::kBusyWaitMillisecondCycles;  // the wait after a press is seen
constexpr Cycles kHold = kPressWait + 200'000;  // long enough for a press to be seen and waited out
constexpr std::uint32_t kPortFData = GPIO_PORTF_BASE + GPIODATA_ALL;
constexpr std::uint64_t kReadsPerPoll = 2;
constexpr std::uint64_t kPollsPerStep = 530;

class SampleTest : public ::testing::Test {
protected:
    void SetUp() override { freshBoard(); }

    // A board just out of reset and the program's globals at their initial values.
    void freshBoard() {
        board_.reset();
        board_.emplace();
        i = 0;
        delay = 1000;
    }

    sim::HostBoard& host() { return *board_; }
    const sim::HostBoard& host() const { return *board_; }
    sim::PushSwitch& sw1() { return host().board.device<sim::PushSwitch>("SW1"); }
    sim::PushSwitch& sw2() { return host().board.device<sim::PushSwitch>("SW2"); }
    Cycles cycleOf(const sim::RgbLed::Change& change) const { return host().board.clock.cycleAt(change.at); }

    // Presses sw at cycle `at` and releases it `hold` cycles later.
    void click(sim::PushSwitch& sw, Cycles at, Cycles hold = kHold) {
        host().pressAt(sw, atCycle(at));
        host().releaseAt(sw, atCycle(at + hold));
    }

    // Runs the program until model cycle `until`.
    void runMainUntil(Cycles until) {
        host().stopAt(atCycle(until));
        ASSERT_TRUE(host().run([] { sample_main(); }));
    }

    // Port F as the program sets it up, for calling its routines directly.
    void setUpPortF() {
        reg::write(SYSCTL_BASE + RCGCGPIO, RCGCGPIO_R5);
        reg::write(GPIO_PORTF_BASE + GPIOLOCK, GPIO_LOCK_KEY);
        reg::write(GPIO_PORTF_BASE + GPIOCR, 0x01);
        reg::write(GPIO_PORTF_BASE + GPIODIR, 0x0E);
        reg::write(GPIO_PORTF_BASE + GPIODEN, 0xFF);
        reg::write(GPIO_PORTF_BASE + GPIOPUR, 0x11);
    }

    std::uint64_t portReads() const { return host().board.gpio('F').dataReads(); }

    // Colours the LED has been lit in, in order.
    std::vector<int> litColours() const {
        std::vector<int> colours;
        for (const auto& change : host().ledHistory())
            if (change.colour != 0) colours.push_back(change.colour);
        return colours;
    }

    // The cycle the LED first showed colour at, or nothing.
    std::optional<Cycles> firstLit(int colour) const {
        for (const auto& change : host().ledHistory())
            if (change.colour == colour) return cycleOf(change);
        return std::nullopt;
    }

private:
    std::optional<sim::HostBoard> board_;
};

TEST_F(SampleTest, LedStaysDarkWithoutPresses) {
    runMainUntil(10'000'000);
    EXPECT_EQ(host().ledHistory().size(), 1u);
    EXPECT_EQ(host().board.device<sim::RgbLed>("RGB LED").colour(), 0);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(delay, 1000);
}

// The set-up's register accesses in their order; after them the loop only reads GPIODATA, each
// switch test afresh, and writes nothing while the LED is to stay dark.
TEST_F(SampleTest, PortFSetUpInOrderThenOnlySwitchReads) {
    using sim::RegisterAccess;
    std::vector<RegisterAccess> accesses;
    const sim::Subscription recording =
        host().registerAccessed.subscribe([&](const RegisterAccess& a) { accesses.push_back(a); });
    constexpr std::size_t kSetUpAccesses = 8;
    constexpr std::size_t kLoopReads = 20;
    host().stopWhen([&] { return accesses.size() == kSetUpAccesses + kLoopReads; }, "set-up and ten passes");
    ASSERT_TRUE(host().run([] { sample_main(); }));

    const std::vector<RegisterAccess> setUp{
        {false, SYSCTL_BASE + RCGC2, 0},         {true, SYSCTL_BASE + RCGC2, 0x20},
        {true, SYSCTL_BASE + RCGCGPIO, 0x20},    {true, GPIO_PORTF_BASE + GPIOLOCK, GPIO_LOCK_KEY},
        {true, GPIO_PORTF_BASE + GPIOCR, 0x01},  {true, GPIO_PORTF_BASE + GPIODIR, 0x0E},
        {true, GPIO_PORTF_BASE + GPIODEN, 0xFF}, {true, GPIO_PORTF_BASE + GPIOPUR, 0x11},
    };
    ASSERT_EQ(accesses.size(), kSetUpAccesses + kLoopReads);
    EXPECT_EQ(std::vector(accesses.begin(), accesses.begin() + kSetUpAccesses), setUp);
    for (std::size_t n = kSetUpAccesses; n < accesses.size(); ++n) {
        EXPECT_EQ(accesses[n], (RegisterAccess{false, kPortFData, 0x11})) << "access " << n;
    }
}

TEST_F(SampleTest, PortFSetUpPullsTheSwitchesUpAndDrivesTheLed) {
    runMainUntil(10'000);
    const sim::GpioPort& f = host().board.gpio('F');
    EXPECT_EQ(f.dir(), 0x0E);
    EXPECT_EQ(f.den(), 0xFF);
    EXPECT_EQ(f.pur(), 0x11);
    EXPECT_EQ(f.levels(), 0x11);
}

TEST_F(SampleTest, FirstSw1ReleaseSelectsGreen) {
    click(sw1(), 1000);
    runMainUntil(1000 + kHold + 100'000);
    EXPECT_EQ(i, 1);
    ASSERT_GE(host().ledHistory().size(), 2u);
    EXPECT_EQ(host().ledHistory()[1].colour, 1);
    EXPECT_GE(cycleOf(host().ledHistory()[1]), 1000 + kHold);  // lit only after the release
}

TEST_F(SampleTest, EightSw1PressesStepThroughEveryColourAndWrapToGreen) {
    // Each press comes during the on half of the colour before it.
    constexpr Cycles kPeriod = kHold + 300'000;
    for (Cycles n = 0; n < 8; ++n) click(sw1(), 1000 + n * kPeriod);
    runMainUntil(1000 + 8 * kPeriod);
    EXPECT_EQ(litColours(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 1}));
    EXPECT_EQ(i, 1);
}

TEST_F(SampleTest, ColourWrapsFromWhiteToGreen) {
    i = 7;
    click(sw1(), 1000);
    runMainUntil(1000 + kHold + 100'000);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(host().board.device<sim::RgbLed>("RGB LED").colour(), 1);
}

TEST_F(SampleTest, Sw2PressesHalveTheDelayAndWrap) {
    constexpr Cycles kPeriod = kHold + 100'000;
    std::vector<int> delays;
    for (Cycles n = 0; n < 7; ++n) {
        click(sw2(), 1000 + n * kPeriod);
        host().board.clock.scheduleAtCycle(1000 + (n + 1) * kPeriod - 1, [&] { delays.push_back(delay); });
    }
    runMainUntil(1000 + 7 * kPeriod);
    EXPECT_EQ(delays, (std::vector<int>{500, 250, 125, 62, 31, 0, 1000}));
    // No SW1 release yet: the LED was never lit.
    EXPECT_EQ(host().ledHistory().size(), 1u);
    EXPECT_EQ(i, 0);
}

struct BothHeld {
    const char* name;
    Cycles sw2Release;  // SW1 is released at kHold
    int delayAfter;
};

TEST_F(SampleTest, BothSwitchesHeldSw1HandledFirstThenSw2IfStillDown) {
    const BothHeld cases[] = {
        {"SW2 released after SW1", 2 * kHold, 500},
        {"SW2 released while SW1 still held", kHold / 2, 1000},
    };
    for (const BothHeld& c : cases) {
        SCOPED_TRACE(c.name);
        freshBoard();
        // Both down from reset, so that the loop's first test finds both.
        sw1().press();
        sw2().press();
        host().releaseAt(sw1(), atCycle(kHold));
        host().releaseAt(sw2(), atCycle(c.sw2Release));
        int iAtSw1Release = -1;
        int delayAtSw1Release = -1;
        host().board.clock.scheduleAtCycle(kHold + 1000, [&] {
            iAtSw1Release = i;
            delayAtSw1Release = delay;
        });
        runMainUntil(3 * kHold);
        EXPECT_EQ(iAtSw1Release, 1);
        EXPECT_EQ(delayAtSw1Release, 1000);
        EXPECT_EQ(delay, c.delayAfter);
        const auto green = firstLit(1);
        ASSERT_TRUE(green);
        EXPECT_GE(*green, std::max(kHold, c.sw2Release));
    }
}

struct HoldCase {
    const char* name;
    Cycles hold;
};

TEST_F(SampleTest, ColourChangesOnReleaseAfterTheHundredMillisecondWait) {
    const HoldCase cases[] = {
        {"short press, released during the wait", sim::kBusyWaitMillisecondCycles},
        {"long press, released well after the wait", 3 * kPressWait},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        freshBoard();
        std::uint64_t waitedWhenLit = 0;
        const sim::Subscription watching = host().board.net({'F', 3}).changed.subscribe([&](const auto&) {
            if (host().board.device<sim::RgbLed>("RGB LED").colour() != 0 && waitedWhenLit == 0)
                waitedWhenLit = host().busyWaitMilliseconds();
        });
        click(sw1(), 1000, c.hold);
        runMainUntil(1000 + c.hold + kPressWait + 100'000);
        const auto green = firstLit(1);
        ASSERT_TRUE(green);
        EXPECT_GE(*green, 1000 + std::max(c.hold, kPressWait));
        EXPECT_EQ(waitedWhenLit, 100u);
    }
}

struct HeldDuringBlink {
    const char* name;
    bool sw1;  // else SW2
    int colourAfter;
    int delayAfter;
};

TEST_F(SampleTest, PressDuringOnHalfDarkensLedUntilReleased) {
    constexpr Cycles kPress = 1'000'000;  // well inside the first on half of 1000 wait steps
    constexpr Cycles kRelease = kPress + 2 * kPressWait;
    const HeldDuringBlink cases[] = {
        {"SW1", true, 2, 1000},
        {"SW2", false, 1, 500},
    };
    for (const HeldDuringBlink& c : cases) {
        SCOPED_TRACE(c.name);
        freshBoard();
        i = 1;
        int iWhileHeld = -1;
        int colourWhileHeld = -1;
        host().board.clock.scheduleAtCycle(kRelease - kPressWait / 2, [&] {
            iWhileHeld = i;
            colourWhileHeld = host().board.device<sim::RgbLed>("RGB LED").colour();
        });
        click(c.sw1 ? sw1() : sw2(), kPress, kRelease - kPress);
        runMainUntil(kRelease + 10'000);
        EXPECT_EQ(iWhileHeld, 1) << "the colour changes only on release";
        EXPECT_EQ(colourWhileHeld, 0);
        const auto& history = host().ledHistory();
        ASSERT_GE(history.size(), 4u);
        EXPECT_EQ(history[1].colour, 1);
        EXPECT_EQ(history[2].colour, 0);
        // The rest of the on half and the whole off half: at most one poll of two reads per step.
        EXPECT_LE(cycleOf(history[2]), kPress + 1000 * kReadsPerPoll * sim::kRegisterAccessCycles);
        EXPECT_EQ(history[3].colour, c.colourAfter);
        EXPECT_GE(cycleOf(history[3]), kRelease);
        EXPECT_EQ(delay, c.delayAfter);
    }
}

struct ShortPress {
    const char* name;
    bool sw1;  // else SW2
    bool inOnHalf;
};

// A press released while the wait still has steps to run cuts that half short but is over before
// the loop tests the switches.
TEST_F(SampleTest, PressReleasedInsideAWaitHasNoEffect) {
    constexpr int kDelay = 125;
    constexpr Cycles kStep = kPollsPerStep * kReadsPerPoll * sim::kRegisterAccessCycles;
    constexpr Cycles kHalf = kDelay * kStep;
    constexpr Cycles kShortHold = 200;  // some tens of wait steps of one poll
    const ShortPress cases[] = {
        {"SW1 in the on half", true, true},
        {"SW2 in the on half", false, true},
        {"SW1 in the off half", true, false},
        {"SW2 in the off half", false, false},
    };
    for (const ShortPress& c : cases) {
        SCOPED_TRACE(c.name);
        freshBoard();
        i = 1;
        delay = kDelay;
        click(c.sw1 ? sw1() : sw2(), (c.inOnHalf ? 0 : kHalf) + kHalf / 5, kShortHold);
        runMainUntil(2 * kHalf + kHalf / 2);  // into the second cycle's on half
        EXPECT_EQ(i, 1);
        EXPECT_EQ(delay, kDelay);
        EXPECT_EQ(host().busyWaitMilliseconds(), 0u) << "no press wait ran";
        const auto& history = host().ledHistory();
        ASSERT_EQ(history.size(), 4u);
        EXPECT_EQ(history[3].colour, 1);
        const Cycles onHalf = cycleOf(history[2]) - cycleOf(history[1]);
        const Cycles offHalf = cycleOf(history[3]) - cycleOf(history[2]);
        const Cycles pressed = c.inOnHalf ? onHalf : offHalf;
        const Cycles unpressed = c.inOnHalf ? offHalf : onHalf;
        EXPECT_LT(pressed + 10 * kStep, unpressed) << "the press was not seen by the wait";
    }
}

struct WaitCase {
    const char* name;
    int steps;
    sim::PushSwitch* sw;  // pressed after pressAfter reads, or never
    std::uint64_t pressAfter;
    std::uint64_t reads;  // Port F reads the wait makes
};

TEST_F(SampleTest, DelayMPollsTwiceAPollAndAPressCutsEachRemainingStepToOnePoll) {
    const WaitCase cases[] = {
        {"no press", 3, nullptr, 0, 3 * kPollsPerStep * kReadsPerPoll},
        // Whichever switch is down, the poll that finds it still makes both its reads.
        {"SW2 down in step 1", 5, &sw2(), 100, 100 + 2 + 4 * 2},
        {"SW1 down in step 1", 5, &sw1(), 100, 100 + 2 + 4 * 2},
        {"SW1 down from the start", 4, &sw1(), 0, 4 * 2},
        {"SW2 down from the start", 4, &sw2(), 0, 4 * 2},
    };
    setUpPortF();
    for (const WaitCase& c : cases) {
        sw1().release();
        sw2().release();
        if (c.sw) host().pressAfterPortReads(*c.sw, c.pressAfter);
        const std::uint64_t before = portReads();
        delayM(c.steps);
        EXPECT_EQ(portReads() - before, c.reads) << c.name;
    }
    EXPECT_EQ(host().busyWaitMilliseconds(), 0u);
}

TEST_F(SampleTest, DelayMOfZeroOrLessReturnsAtOnce) {
    for (const int steps : {0, -3}) {
        const std::uint64_t accesses = host().registerAccesses();
        const sim::Time start = host().board.clock.now();
        delayM(steps);
        EXPECT_EQ(host().registerAccesses(), accesses) << steps;
        EXPECT_EQ(host().board.clock.now(), start) << steps;
    }
}

}  // namespace
