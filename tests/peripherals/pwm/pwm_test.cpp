// PWM model: its register contract, the counter in both modes, the waveforms the actions make,
// the update modes, enable and invert, the dead band, interrupts, ADC triggers and the PWM clock.
#include "sim/peripherals/pwm/pwm.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board/regs/pwm.h"
#include "sim/peripherals/block.h"
#include "sim/peripherals/pwm/pwm_counter.h"
#include "sim/time/clock.h"
#include "tests/peripherals/register_contract.h"

namespace sim {
namespace {

using Kind = ExpectedRegister::Kind;

// Builds the expected register map: the module's shared registers first, then for each of the four
// generators its control block and its fault block. The numbers in a row are the offset, the value
// after reset and a bit mask; a row without a Kind takes the default one.
std::vector<ExpectedRegister> pwmRegisters() {
    std::vector<ExpectedRegister> rows{
        {"PWMCTL", 0x000, 0, 0, Kind::Live},  // GLOBALSYNCn clears once taken: at once with the generator off
        {"PWMSYNC", 0x004, 0, 0x0000000F, Kind::WriteOnly},
        {"PWMENABLE", 0x008, 0, 0x000000FF},
        {"PWMINVERT", 0x00C, 0, 0x000000FF},
        {"PWMFAULT", 0x010, 0, 0x000000FF},
        {"PWMINTEN", 0x014, 0, 0x000F000F},
        {"PWMRIS", 0x018, 0, 0, Kind::ReadOnly},
        {"PWMISC", 0x01C, 0, 0x000F0000, Kind::WriteOneToClear},
        {"PWMSTATUS", 0x020, 0, 0, Kind::ReadOnly},
        {"PWMFAULTVAL", 0x024, 0, 0x000000FF},
        {"PWMENUPD", 0x028, 0, 0x0000FFFF},
        {"PWMPP", 0xFC0, 0x00000314, 0, Kind::ReadOnly},
    };
    for (std::uint32_t g = 0; g < 4; ++g) {
        // The control blocks are 0x40 apart, so generators 0 to 3 start at 0x040, 0x080, 0x0C0 and
        // 0x100.
        const std::uint32_t base = 0x040 + 0x40 * g;
        rows.insert(rows.end(), {
                                    {"PWMnCTL", base + 0x00, 0, 0x0007FFFF},
                                    {"PWMnINTEN", base + 0x04, 0, 0x00003F3F},
                                    {"PWMnRIS", base + 0x08, 0, 0, Kind::ReadOnly},
                                    {"PWMnISC", base + 0x0C, 0, 0x0000003F, Kind::WriteOneToClear},
                                    {"PWMnLOAD", base + 0x10, 0, 0x0000FFFF},
                                    {"PWMnCOUNT", base + 0x14, 0, 0, Kind::Live},
                                    {"PWMnCMPA", base + 0x18, 0, 0x0000FFFF},
                                    {"PWMnCMPB", base + 0x1C, 0, 0x0000FFFF},
                                    {"PWMnGENA", base + 0x20, 0, 0x00000FFF},
                                    {"PWMnGENB", base + 0x24, 0, 0x00000FFF},
                                    {"PWMnDBCTL", base + 0x28, 0, 0x00000001},
                                    {"PWMnDBRISE", base + 0x2C, 0, 0x00000FFF},
                                    {"PWMnDBFALL", base + 0x30, 0, 0x00000FFF},
                                    {"PWMnFLTSRC0", base + 0x34, 0, 0x00000003},
                                    {"PWMnFLTSRC1", base + 0x38, 0, 0x000000FF},
                                    {"PWMnMINFLTPER", base + 0x3C, 0, 0x0000FFFF},
                                });
        // The fault registers lie in a separate area with a wider step of 0x80: generator 3's
        // start at 0x980.
        const std::uint32_t fault = 0x800 + 0x80 * g;
        rows.insert(rows.end(), {
                                    {"PWMnFLTSEN", fault + 0x00, 0, 0x00000003},
                                    {"PWMnFLTSTAT0", fault + 0x04, 0, 0x00000003, Kind::WriteOneToClear},
                                    {"PWMnFLTSTAT1", fault + 0x08, 0, 0x000000FF, Kind::WriteOneToClear},
                                });
    }
    return rows;
}

TEST(PwmTest, RegisterContract) {
    Clock clock;
    ChipClocks clocks{clock};
    const std::vector<ExpectedRegister> rows = pwmRegisters();
    // The contract check gets a factory instead of an object, so it can make a new Pwm whenever it
    // wants one in its reset state.
    expectRegisterContract([&] { return std::make_unique<Pwm>(clock, clocks.pwm); }, rows);
}

// Checks the counter's arithmetic alone, without a clock. A phase is the number of PWM clocks into
// the period: counting down it runs from LOAD to 0 in LOAD + 1 clocks, counting up and down it
// starts at 0 and takes 2 * LOAD, so LOAD 3 gives 4 and 6.
TEST(PwmCounter, ValuesAndEventsFollowThePhaseInBothModes) {
    const struct {
        const char* name;
        // Initialised as up/down mode, LOAD, CMPA and CMPB.
        PwmCounter counter;
        std::vector<std::uint32_t> values;  // over one period from phase 0
        std::vector<std::uint32_t> events;
    } cases[] = {
        {"count-down LOAD 3, CMPA 1, CMPB 3",
         {false, 3, 1, 3},
         {3, 2, 1, 0},
         {PWMn_CNTLOAD | PWMn_CMPBD, 0, PWMn_CMPAD, PWMn_CNTZERO}},
        {"count-up/down LOAD 3, CMPA 1, CMPB 0",
         {true, 3, 1, 0},
         {0, 1, 2, 3, 2, 1},
         {PWMn_CNTZERO | PWMn_CMPBU, PWMn_CMPAU, 0, PWMn_CNTLOAD, 0, PWMn_CMPAD}},
        {"count-up/down, CMPA at LOAD meets it counting down",
         {true, 2, 2, 5},
         {0, 1, 2, 1},
         {PWMn_CNTZERO, 0, PWMn_CNTLOAD | PWMn_CMPAD, 0}},
        {"LOAD 0: every clock a zero and a load", {false, 0, 0, 1}, {0}, {PWMn_CNTZERO | PWMn_CNTLOAD | PWMn_CMPAD}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.counter.period(), c.values.size());
        for (std::uint64_t phase = 0; phase < c.values.size(); ++phase) {
            EXPECT_EQ(c.counter.valueAt(phase), c.values[phase]) << phase;
            EXPECT_EQ(c.counter.eventsAt(phase), c.events[phase]) << phase;
            // phaseOf needs the direction as well as the value, because counting up and down
            // passes most values twice: with LOAD 3, the value 1 occurs at phase 1 and at phase 5.
            EXPECT_EQ(c.counter.phaseOf(c.counter.valueAt(phase), c.counter.downAt(phase)), phase) << phase;
            // The next event of each kind is where the table has it.
            for (std::uint32_t event = 1; event <= PWMn_CMPBD; event <<= 1) {
                // Stays empty when the event never occurs in the period, as for compare B at 5
                // with LOAD 2; clocksToNext must then return nothing as well.
                std::optional<std::uint64_t> expected;
                // The search starts at 1, so an event at the present phase does not count as the
                // next one. It ends at a full period, where that same event comes round again:
                // LOAD 3 counting down gives 4 for the load event at phase 0.
                for (std::uint64_t k = 1; k <= c.values.size(); ++k)
                    if (c.events[(phase + k) % c.values.size()] & event) {
                        expected = k;
                        break;
                    }
                EXPECT_EQ(c.counter.clocksToNext(phase, event), expected) << phase << " event " << event;
            }
        }
    }
}

// One PWM module on a 16 MHz system clock, its outputs' changes recorded.
class PwmFixture : public ::testing::Test {
protected:
    // Records output changes and ADC triggers with the cycle they happened at, while for the five
    // interrupt lines just the present level is kept.
    PwmFixture() {
        watching = pwm.outputChanged.subscribe([this](unsigned n, bool high) {
            changes.push_back({clock.cycles(), n, high});
        });
        triggers = pwm.adcTriggered.subscribe([this](unsigned g) { triggered.push_back({clock.cycles(), g}); });
        for (unsigned n = 0; n < 5; ++n)
            lineWatch[n] = pwm.interruptLines()[n]->subscribe([this, n](bool high) { lines[n] = high; });
    }
    void gen(unsigned g, std::uint32_t reg, std::uint32_t value) { pwm.write(PWM_GEN(g) + reg, value); }
    std::uint32_t genRead(unsigned g, std::uint32_t reg) { return pwm.read(PWM_GEN(g) + reg); }

    // The defaulted comparison lets EXPECT_EQ compare whole changes, as the dead-band test does.
    struct Change {
        Cycles at;
        unsigned output;
        bool high;
        bool operator==(const Change&) const = default;
    };
    // Output n's changes since `from`.
    std::vector<Change> of(unsigned n, Cycles from = 0) const {
        // Times are absolute and pwm.reset() does not turn the clock back, so a test that runs
        // several cases passes the cycle its case began at.
        std::vector<Change> found;
        for (const Change& c : changes)
            if (c.output == n && c.at >= from) found.push_back(c);
        return found;
    }

    Clock clock;
    ChipClocks clocks{clock};
    Pwm pwm{clock, clocks.pwm};
    std::vector<Change> changes;
    std::vector<std::pair<Cycles, unsigned>> triggered;
    std::array<bool, 5> lines{};
    // The subscriptions are declared after the Pwm they watch and are therefore destroyed before
    // it, and before nothing they still write to is gone.
    Subscription watching, triggers;
    std::array<Subscription, 5> lineWatch;
};

// Places an action code in the field of GENA or GENB that belongs to one event; fields for several
// events are ORed together, and an event left out has the code 0.
constexpr std::uint32_t act(unsigned shift, std::uint32_t action) { return action << shift; }

TEST_F(PwmFixture, ActionsMakeTheWaveformInBothModes) {
    const struct {
        const char* name;
        bool upDown;
        std::uint32_t load, cmpa, gena;
        // Both follow from the counter. Down from 99 to 24 is 75 clocks high, and from 24 to 0 is
        // 24. Up and down to 50 takes 100 clocks, and the count passes 10 at phases 10 and 90, so
        // the output is high for 80. Inverting at each zero of a 50-clock period gives 50 high in
        // every 100.
        Cycles highFor, period;  // each period after the first edge
    } cases[] = {
        {"down: high at LOAD, low at CMPA", false, 99, 24,
         act(PWMnGEN_ACTLOAD_SHIFT, PWM_ACT_HIGH) | act(PWMnGEN_ACTCMPAD_SHIFT, PWM_ACT_LOW), 75, 100},
        {"down: high at CMPA, low at 0", false, 99, 24,
         act(PWMnGEN_ACTCMPAD_SHIFT, PWM_ACT_HIGH) | act(PWMnGEN_ACTZERO_SHIFT, PWM_ACT_LOW), 24, 100},
        {"up/down: centred, high above CMPA", true, 50, 10,
         act(PWMnGEN_ACTCMPAU_SHIFT, PWM_ACT_HIGH) | act(PWMnGEN_ACTCMPAD_SHIFT, PWM_ACT_LOW), 80, 100},
        {"down: invert at 0 halves the frequency", false, 49, 0, act(PWMnGEN_ACTZERO_SHIFT, PWM_ACT_INVERT), 50, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pwm.reset();
        changes.clear();
        const Cycles start = clock.cycles();
        // The generator is set up while it is off and enabled last, so the first period already
        // runs with these values.
        gen(0, PWMnLOAD, c.load);
        gen(0, PWMnCMPA, c.cmpa);
        gen(0, PWMnGENA, c.gena);
        pwm.write(PWMENABLE, 0x1);
        gen(0, PWMnCTL, PWMnCTL_ENABLE | (c.upDown ? PWMnCTL_MODE : 0));
        clock.advanceByCycles(5 * c.period);
        const std::vector<Change> out = of(0, start);
        // Demanding six edges keeps the loop below from passing on an output that hardly moved.
        ASSERT_GE(out.size(), 6u);
        // The output starts low, so even entries are rises and odd ones falls. A high still under
        // way at the end has no falling edge and is left out by the bound.
        for (std::size_t k = 0; k + 1 < out.size(); k += 2) {
            ASSERT_TRUE(out[k].high);
            EXPECT_EQ(out[k + 1].at - out[k].at, c.highFor) << k;
            if (k + 2 < out.size()) {
                EXPECT_EQ(out[k + 2].at - out[k].at, c.period) << k;
            }
        }
    }
}

TEST_F(PwmFixture, CoincidingEventsTakeTheHighestAction) {
    // CMPA at LOAD in count-down mode: load (high) outranks compare A down (low), so the output
    // stays high; CMPA above LOAD never matches.
    for (const std::uint32_t cmpa : {99u, 200u}) {
        pwm.reset();
        changes.clear();
        gen(0, PWMnLOAD, 99);
        gen(0, PWMnCMPA, cmpa);
        gen(0, PWMnGENA, act(PWMnGEN_ACTLOAD_SHIFT, PWM_ACT_HIGH) | act(PWMnGEN_ACTCMPAD_SHIFT, PWM_ACT_LOW));
        pwm.write(PWMENABLE, 0x1);
        gen(0, PWMnCTL, PWMnCTL_ENABLE);
        clock.advanceByCycles(1000);
        // The single change is the rise at the first load. If compare A won at 99, or matched at
        // 200, the output would behave differently.
        EXPECT_EQ(of(0).size(), 1u) << cmpa;
        EXPECT_TRUE(pwm.output(0)) << cmpa;
    }
    // Compare B and compare A at the same count: B's action wins.
    pwm.reset();
    gen(0, PWMnLOAD, 99);
    gen(0, PWMnCMPA, 50);
    gen(0, PWMnCMPB, 50);
    // The two actions oppose each other at count 50. Were A's to win, the output would never go
    // high, since nothing else here drives it.
    gen(0, PWMnGENA, act(PWMnGEN_ACTCMPAD_SHIFT, PWM_ACT_LOW) | act(PWMnGEN_ACTCMPBD_SHIFT, PWM_ACT_HIGH));
    pwm.write(PWMENABLE, 0x1);
    gen(0, PWMnCTL, PWMnCTL_ENABLE);
    clock.advanceByCycles(1000);
    EXPECT_TRUE(pwm.output(0));
}

TEST_F(PwmFixture, OutputsFollowEnableAndInvertAndBComesFromGenb) {
    gen(1, PWMnLOAD, 9);
    gen(1, PWMnCMPB, 4);
    gen(1, PWMnGENB, act(PWMnGEN_ACTLOAD_SHIFT, PWM_ACT_HIGH) | act(PWMnGEN_ACTCMPBD_SHIFT, PWM_ACT_LOW));
    gen(1, PWMnCTL, PWMnCTL_ENABLE);
    // The load comes at clock 1, so the count is 7 at clock 3 and reaches 4 at clock 6, where the
    // last check of this test looks.
    clock.advanceByCycles(3);  // high from the first load until the count reaches 4
    // Output 3 is generator 1's B, as outputs are numbered two to a generator.
    EXPECT_FALSE(pwm.output(3)) << "disabled: low";
    pwm.write(PWMINVERT, 1u << 3);
    // Inversion does not turn a disabled output high: the enable has the last word.
    EXPECT_FALSE(pwm.output(3)) << "disabled and inverted: still low";
    pwm.write(PWMENABLE, 1u << 3);
    EXPECT_FALSE(pwm.output(3)) << "enabled, inverted while high";
    pwm.write(PWMINVERT, 0);
    EXPECT_TRUE(pwm.output(3));
    EXPECT_FALSE(pwm.output(2)) << "pwmA does nothing";
    clock.advanceByCycles(3);
    EXPECT_FALSE(pwm.output(3));
}

// The compare value is changed at clock 50 of a 100-clock period, after the output has already
// fallen at 26. The widths of the highs then show in which period the generator took the new
// value.
TEST_F(PwmFixture, BufferedWritesWaitForTheirUpdatePoint) {
    const std::uint32_t gena = act(PWMnGEN_ACTLOAD_SHIFT, PWM_ACT_HIGH) | act(PWMnGEN_ACTCMPAD_SHIFT, PWM_ACT_LOW);
    const struct {
        const char* name;
        std::uint32_t ctl;   // update mode bits
        bool globalSync;     // PWMCTL's GLOBALSYNC0 written after the new compare value
        // Zero stands for never, and the check at the end of the loop tests for that first.
        Cycles newHighFrom;  // the period (counted from 1) in which the new duty first shows
    } cases[] = {
        {"locally: from the next 0", 0, false, 2},
        {"globally without the sync: never", PWMnCTL_CMPAUPD, false, 0},
        {"globally with the sync: the next 0 after it", PWMnCTL_CMPAUPD, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pwm.reset();
        changes.clear();
        const Cycles start = clock.cycles();
        gen(0, PWMnLOAD, 99);
        gen(0, PWMnCMPA, 74);  // high for 25 of 100
        gen(0, PWMnGENA, gena);
        pwm.write(PWMENABLE, 0x1);
        gen(0, PWMnCTL, PWMnCTL_ENABLE | c.ctl);
        clock.advanceByCycles(50);  // halfway through the first period
        gen(0, PWMnCMPA, 24);       // high for 75
        // The register returns the pending value at once, although the counter still compares with
        // 74 until the update is taken.
        EXPECT_EQ(genRead(0, PWMnCMPA), 24u) << "reads what was written";
        if (c.globalSync) {
            pwm.write(PWMCTL, PWMCTL_GLOBALSYNC(0));
            // The request is made at clock 50 and stays visible until the zero at 100 takes it.
            EXPECT_EQ(pwm.read(PWMCTL), PWMCTL_GLOBALSYNC(0)) << "set until taken";
        }
        clock.advanceByCycles(400);
        EXPECT_EQ(pwm.read(PWMCTL), 0u) << "nothing left to take";
        const std::vector<Change> out = of(0, start);
        std::vector<Cycles> highs;
        // Each fall less the rise before it is one period's time high, so highs[0] belongs to
        // period 1. With an update taken at the zero of 100, the rise at 101 is followed by a fall
        // at 176, which is 75.
        for (std::size_t k = 0; k + 1 < out.size(); k += 2) highs.push_back(out[k + 1].at - out[k].at);
        ASSERT_GE(highs.size(), 3u);
        for (std::size_t p = 0; p < highs.size(); ++p)
            EXPECT_EQ(highs[p], c.newHighFrom && p + 1 >= c.newHighFrom ? 75u : 25u) << "period " << p + 1;
    }
}

TEST_F(PwmFixture, ImmediateGeneratorActionsAndALoadChangeAtZero) {
    gen(0, PWMnLOAD, 99);
    gen(0, PWMnGENA, act(PWMnGEN_ACTZERO_SHIFT, PWM_ACT_INVERT));
    pwm.write(PWMENABLE, 0x1);
    gen(0, PWMnCTL, PWMnCTL_ENABLE);  // GENAUPD immediate
    clock.advanceByCycles(150);
    EXPECT_EQ(of(0).size(), 1u);  // the zero at 100
    // The new action is in force for the zero at 200. From there on each zero drives low an output
    // that is already low and records nothing, whereas the old inversion would have raised it
    // again at 250.
    gen(0, PWMnGENA, act(PWMnGEN_ACTZERO_SHIFT, PWM_ACT_LOW));
    // Unlike the action, the new LOAD waits for a zero: the period under way still ends at 200.
    gen(0, PWMnLOAD, 49);        // from the zero at 200: periods of 50
    clock.advanceByCycles(150);  // zeros at 200 (low), 250, 300
    ASSERT_EQ(of(0).size(), 2u);
    EXPECT_EQ(of(0)[1].at, 200u);
    EXPECT_EQ(genRead(0, PWMnCOUNT), 0u) << "at the zero of 300";
    clock.advanceByCycles(10);
    // The reload to 49 comes one clock after the zero, at 301, so nine more clocks bring the count
    // to 40 at 310.
    EXPECT_EQ(genRead(0, PWMnCOUNT), 40u);
}

TEST_F(PwmFixture, CountReadsTheCounterAndHoldsWhileDisabled) {
    gen(2, PWMnLOAD, 10);
    gen(2, PWMnCTL, PWMnCTL_ENABLE | PWMnCTL_MODE);
    // With LOAD 10 the count turns at 10 and is back at 0 after 20 clocks, so clocks 9 and 11 both
    // read 9, and 19 and 21 both read 1.
    const std::uint32_t expected[] = {0, 1, 2, 9, 10, 9, 1, 0, 1};
    const Cycles at[] = {0, 1, 2, 9, 10, 11, 19, 20, 21};
    Cycles now = 0;
    for (std::size_t k = 0; k < std::size(at); ++k) {
        // The table holds absolute clocks, so each step advances by the difference from the one
        // before.
        clock.advanceByCycles(at[k] - now);
        now = at[k];
        EXPECT_EQ(genRead(2, PWMnCOUNT), expected[k]) << at[k];
    }
    // A running counter changes with time alone, so its reads are not steady; once disabled it
    // holds its value and they are.
    EXPECT_FALSE(pwm.readIsSteady(PWM_GEN(2) + PWMnCOUNT));
    gen(2, PWMnCTL, PWMnCTL_MODE);  // disabled at 1, counting up
    clock.advanceByCycles(30);
    EXPECT_EQ(genRead(2, PWMnCOUNT), 1u);
    EXPECT_TRUE(pwm.readIsSteady(PWM_GEN(2) + PWMnCOUNT));
    gen(2, PWMnCTL, PWMnCTL_ENABLE | PWMnCTL_MODE);
    clock.advanceByCycles(3);
    EXPECT_EQ(genRead(2, PWMnCOUNT), 4u) << "counts on from where it stopped";
    // The sync write restarts the count at once, without waiting for the end of the period; in
    // up/down mode the start is 0.
    pwm.write(PWMSYNC, PWMSYNC_SYNC(2));
    EXPECT_EQ(genRead(2, PWMnCOUNT), 0u);
}

// Both outputs come from pwmA here, and GENB is left at zero. The delays apply to rising edges,
// while falling edges pass straight through, so the two outputs are never high together.
TEST_F(PwmFixture, DeadBandDelaysEachRisingEdge) {
    gen(0, PWMnLOAD, 99);
    gen(0, PWMnCMPA, 49);
    gen(0, PWMnGENA, act(PWMnGEN_ACTLOAD_SHIFT, PWM_ACT_HIGH) | act(PWMnGEN_ACTCMPAD_SHIFT, PWM_ACT_LOW));
    gen(0, PWMnDBRISE, 5);
    gen(0, PWMnDBFALL, 7);
    gen(0, PWMnDBCTL, PWMnDBCTL_ENABLE);
    pwm.write(PWMENABLE, 0x3);
    gen(0, PWMnCTL, PWMnCTL_ENABLE);
    clock.advanceByCycles(250);
    // pwmA high at 1 to 51, 101 to 151, 201 to 251.
    const std::vector<Change> a = of(0), b = of(1);
    ASSERT_GE(a.size(), 4u);
    // pwmA rises at 1 and DBRISE adds 5, giving 6. Its fall, 50 counts after the load at 1, is not
    // delayed and stays at 51.
    EXPECT_EQ(a[0], (Change{6, 0, true}));
    EXPECT_EQ(a[1], (Change{51, 0, false}));
    EXPECT_EQ(a[2], (Change{106, 0, true}));
    // pwmB' is pwmA inverted, each rise 7 after pwmA fell: high from the start until pwmA rises.
    ASSERT_GE(b.size(), 5u);
    // The output is high as soon as it is enabled at cycle 0, since pwmA is still low. Later rises
    // wait for DBFALL: 51 + 7 is 58, and 151 + 7 is 158.
    EXPECT_EQ(b[0], (Change{0, 1, true}));
    EXPECT_EQ(b[1], (Change{1, 1, false}));
    EXPECT_EQ(b[2], (Change{58, 1, true}));
    EXPECT_EQ(b[3], (Change{101, 1, false}));
    EXPECT_EQ(b[4], (Change{158, 1, true}));
}

TEST_F(PwmFixture, EnabledEventsRaiseInterruptsAndTriggers) {
    gen(3, PWMnLOAD, 19);
    gen(3, PWMnCMPA, 5);
    // The same event bits appear twice in this register, plain for interrupts and shifted up for
    // ADC triggers. Here compare A raises the interrupt and the load fires the trigger.
    gen(3, PWMnINTEN, PWMn_CMPAD | (PWMn_CNTLOAD << PWMnINTEN_TR_SHIFT));
    gen(3, PWMnCTL, PWMnCTL_ENABLE);
    clock.advanceByCycles(20);  // load at 1, CMPA at 15
    // The load event has happened too, but it is enabled as a trigger only and leaves no bit here.
    EXPECT_EQ(genRead(3, PWMnRIS), PWMn_CMPAD);
    EXPECT_EQ(genRead(3, PWMnISC), PWMn_CMPAD);
    // There are two levels of enabling. The generator's interrupt shows in PWMRIS regardless of
    // PWMINTEN, which decides about PWMISC and the line.
    EXPECT_EQ(pwm.read(PWMRIS), PWMINT_PWM(3));
    EXPECT_EQ(pwm.read(PWMISC), 0u);
    EXPECT_FALSE(lines[3]) << "PWMINTEN does not pass it on";
    // The interrupt is already pending, so enabling it raises the line at once, without a new
    // event.
    pwm.write(PWMINTEN, PWMINT_PWM(3));
    EXPECT_TRUE(lines[3]);
    EXPECT_EQ(pwm.read(PWMISC), PWMINT_PWM(3));
    // Writing the bit back to the generator's own register clears the source, and the module's
    // line falls with it.
    gen(3, PWMnISC, PWMn_CMPAD);
    EXPECT_FALSE(lines[3]);
    EXPECT_EQ(genRead(3, PWMnRIS), 0u);
    EXPECT_EQ(triggered, (std::vector<std::pair<Cycles, unsigned>>{{1, 3}}));
    // The next period brings a load at 21 and a compare at 35, so both the line and the trigger
    // must come again after the clear.
    clock.advanceByCycles(20);
    EXPECT_TRUE(lines[3]);
    EXPECT_EQ(triggered.size(), 2u);
    EXPECT_FALSE(lines[0] || lines[1] || lines[2] || lines[4]);
}

TEST_F(PwmFixture, ThePwmClockSetsTheCountingRate) {
    gen(0, PWMnLOAD, 9);
    gen(0, PWMnGENA, act(PWMnGEN_ACTZERO_SHIFT, PWM_ACT_INVERT));
    pwm.write(PWMENABLE, 0x1);
    gen(0, PWMnCTL, PWMnCTL_ENABLE);
    clock.advanceByCycles(25);  // zeros at 10 and 20
    EXPECT_EQ(of(0).size(), 2u);
    // The change comes in the middle of a period, and the count must carry over at its present
    // value rather than start again.
    clocks.pwm.set(kPioscHz / 8);  // from 25 on, a PWM clock every 8 system clocks
    clock.advanceByCycles(80);
    const std::vector<Change> out = of(0);
    // The following zero would be ten of the slow clocks after 65, at 145, beyond the 105 cycles
    // run so far.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2].at, 25u + 8 * 5) << "the counter, at 5, reaches 0 five of the new clocks later";
}

TEST_F(PwmFixture, LocallySynchronisedEnableWaitsForTheGeneratorsZero) {
    gen(0, PWMnLOAD, 99);
    gen(0, PWMnGENA, act(PWMnGEN_ACTLOAD_SHIFT, PWM_ACT_HIGH));
    gen(0, PWMnCTL, PWMnCTL_ENABLE);
    // This comes before the write to PWMENABLE, which otherwise takes effect at once, as the
    // enable and invert test shows.
    pwm.write(PWMENUPD, PWM_UPD_LOCAL << PWMENUPD_SHIFT(0));
    clock.advanceByCycles(10);
    pwm.write(PWMENABLE, 0x1);
    EXPECT_FALSE(pwm.output(0));
    // Clock 99 is the last one before the zero. The generator's own signal has been high since the
    // load at 1, so only the waiting enable keeps the output low.
    clock.advanceByCycles(89);
    EXPECT_FALSE(pwm.output(0));
    clock.advanceByCycles(1);  // the zero at 100
    EXPECT_TRUE(pwm.output(0));
}

}  // namespace
}  // namespace sim
