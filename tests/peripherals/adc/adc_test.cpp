// ADC model: its register contract, conversions per sequence set-up with their timing, the
// triggers, priorities, FIFOs, interrupts, averaging and the temperature sensor.
#include "sim/peripherals/adc/adc.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "board/regs/adc.h"
#include "sim/peripherals/block.h"
#include "sim/time/clock.h"
#include "tests/peripherals/register_contract.h"

namespace sim {
namespace {

using Kind = ExpectedRegister::Kind;

// Programs the ADC model through its registers, fires a trigger, moves a simulated clock and reads
// the status and FIFO registers back. AdcFixture holds the clock, the model and the input
// voltages, which the model fetches through callbacks. Table-driven tests reset the model between
// cases while the clock runs on, so times are counted from the trigger and not from zero. A
// sequencer has to be configured and enabled before its trigger arrives, and its results are then
// due one sample time per step.
constexpr Cycles kSample = 16;  // one sample at 1 Msps with the 16 MHz system clock

// A row gives a register's name, its offset, its value after reset and a mask of the bits that can
// be written, then the kind of access where it is not plain read and write. ADCSSPRI, for one,
// starts at 0x3210, which gives sequencer n priority n.
std::vector<ExpectedRegister> adcRegisters() {
    std::vector<ExpectedRegister> rows{
        {"ADCACTSS", 0x000, 0, 0x00000F0F},
        {"ADCRIS", 0x004, 0, 0, Kind::ReadOnly},
        {"ADCIM", 0x008, 0, 0x000F000F},
        {"ADCISC", 0x00C, 0, 0x0000000F, Kind::WriteOneToClear},
        {"ADCOSTAT", 0x010, 0, 0x0000000F, Kind::WriteOneToClear},
        {"ADCEMUX", 0x014, 0, 0x0000FFFF},
        {"ADCUSTAT", 0x018, 0, 0x0000000F, Kind::WriteOneToClear},
        {"ADCTSSEL", 0x01C, 0, 0x30303030},
        {"ADCSSPRI", 0x020, 0x00003210, 0x00003333},
        {"ADCSPC", 0x024, 0, 0x0000000F},
        {"ADCPSSI", 0x028, 0, 0x08000000},
        {"ADCSAC", 0x030, 0, 0x00000007},
        {"ADCDCISC", 0x034, 0, 0x000000FF, Kind::WriteOneToClear},
        {"ADCCTL", 0x038, 0, 0x00000041},
        {"ADCSSMUX0", 0x040, 0, 0xFFFFFFFF},
        {"ADCSSCTL0", 0x044, 0, 0xFFFFFFFF},
        {"ADCSSFIFO0", 0x048, 0, 0, Kind::ReadOnly},
        {"ADCSSFSTAT0", 0x04C, 0x00000100, 0, Kind::ReadOnly},
        {"ADCSSOP0", 0x050, 0, 0x11111111},
        {"ADCSSDC0", 0x054, 0, 0xFFFFFFFF},
        {"ADCSSMUX1", 0x060, 0, 0x0000FFFF},
        {"ADCSSCTL1", 0x064, 0, 0x0000FFFF},
        {"ADCSSFIFO1", 0x068, 0, 0, Kind::ReadOnly},
        {"ADCSSFSTAT1", 0x06C, 0x00000100, 0, Kind::ReadOnly},
        {"ADCSSOP1", 0x070, 0, 0x00001111},
        {"ADCSSDC1", 0x074, 0, 0x0000FFFF},
        {"ADCSSMUX2", 0x080, 0, 0x0000FFFF},
        {"ADCSSCTL2", 0x084, 0, 0x0000FFFF},
        {"ADCSSFIFO2", 0x088, 0, 0, Kind::ReadOnly},
        {"ADCSSFSTAT2", 0x08C, 0x00000100, 0, Kind::ReadOnly},
        {"ADCSSOP2", 0x090, 0, 0x00001111},
        {"ADCSSDC2", 0x094, 0, 0x0000FFFF},
        {"ADCSSMUX3", 0x0A0, 0, 0x0000000F},
        {"ADCSSCTL3", 0x0A4, 0x00000002, 0x0000000F},
        {"ADCSSFIFO3", 0x0A8, 0, 0, Kind::ReadOnly},
        {"ADCSSFSTAT3", 0x0AC, 0x00000100, 0, Kind::ReadOnly},
        {"ADCSSOP3", 0x0B0, 0, 0x00000001},
        {"ADCSSDC3", 0x0B4, 0, 0x0000000F},
        {"ADCDCRIC", 0xD00, 0, 0x00FF00FF, Kind::WriteOnly},
        {"ADCPP", 0xFC0, 0x00B020C7, 0, Kind::ReadOnly},
        {"ADCPC", 0xFC4, 0x00000007, 0x0000000F},
        {"ADCCC", 0xFC8, 0, 0x0000000F},
    };
    // The eight comparators have two register banks with a stride of four bytes: for n = 7 the
    // offsets are 0xE1C and 0xE5C.
    for (unsigned n = 0; n < 8; ++n) {
        rows.push_back({"ADCDCCTLn", 0xE00 + 4 * n, 0, 0x00001F1F});
        rows.push_back({"ADCDCCMPn", 0xE40 + 4 * n, 0, 0x0FFF0FFF});
    }
    return rows;
}

TEST(AdcTest, RegisterContract) {
    Clock clock;
    ChipClocks clocks{clock};
    const std::vector<ExpectedRegister> rows = adcRegisters();
    // The check receives a factory instead of an Adc, so it can build a model in its reset state
    // itself. The lambda refers to clock and clocks, which therefore have to outlive the call.
    expectRegisterContract([&] { return std::make_unique<Adc>(clock, clocks.system); }, rows);
}

// One ADC with its twelve inputs at voltages the test sets (nullopt: not in analog mode).
class AdcFixture : public ::testing::Test {
protected:
    AdcFixture() {
        // The callback looks the voltage up when the model asks for it, so a test can change volts
        // between conversions without connecting again. n is captured by value because the loop
        // variable is gone by then.
        for (unsigned n = 0; n < Adc::kChannels; ++n) adc.connectInput(n, [this, n] { return volts[n]; });
        for (unsigned n = 0; n < Adc::kSequencers; ++n)
            watches[n] = adc.interruptLines()[n]->subscribe([this, n](bool high) { lines[n] = high; });
    }
    std::uint32_t ss(unsigned n, std::uint32_t reg) const { return ADC_SS(n) + reg; }
    std::vector<std::uint32_t> drain(unsigned n) {
        // Tests for EMPTY before reading, because reading an empty FIFO would return an old entry
        // and set the sequencer's underflow bit in ADCUSTAT.
        std::vector<std::uint32_t> codes;
        while (!(adc.read(ss(n, ADCSSFSTAT)) & ADCSSFSTAT_EMPTY)) codes.push_back(adc.read(ss(n, ADCSSFIFO)));
        return codes;
    }
    // Sequencer n set to sample the inputs of `mux` with the step controls of `ctl`, enabled.
    void configure(unsigned n, std::uint32_t mux, std::uint32_t ctl, std::uint32_t trigger = ADCEMUX_PROCESSOR) {
        // Replaces sequencer n's own trigger field and keeps the others, so that several
        // sequencers can be configured one after another.
        adc.write(ADCEMUX, (adc.read(ADCEMUX) & ~(ADCEMUX_EM_M << ADCEMUX_SHIFT(n))) | trigger << ADCEMUX_SHIFT(n));
        adc.write(ss(n, ADCSSMUX), mux);
        adc.write(ss(n, ADCSSCTL), ctl);
        // Enabling comes last: with ADCEMUX_ALWAYS the sequencer starts at once, and it must find
        // its inputs and step controls already in place.
        adc.write(ADCACTSS, adc.read(ADCACTSS) | ADCACTSS_ASEN(n));
    }

    Clock clock;
    ChipClocks clocks{clock};
    Adc adc{clock, clocks.system};
    std::array<std::optional<double>, Adc::kChannels> volts{};
    std::array<bool, Adc::kSequencers> lines{};
    // Declared last and so destroyed first, before the lines that the subscribers write and the
    // adc they subscribed to.
    std::array<Subscription, Adc::kSequencers> watches;
};

// A step's controls take four bits, so step(2, bits) shifts them to bits 8 to 11.
constexpr std::uint32_t step(unsigned n, std::uint32_t bits) { return bits << (4 * n); }

TEST_F(AdcFixture, SequencesConvertTheirStepsInOrderAtOneMicrosecondEach) {
    const struct {
        const char* name;
        unsigned sequencer;
        // The lowest hex digit of mux belongs to the first step: 0x0321 samples AIN1, AIN2, then
        // AIN3. In a differential step the digit picks a pair instead, so 1 means AIN2 and AIN3.
        std::uint32_t mux, ctl;
        // The number of codes also sets the expected duration: three codes mean 48 cycles, with
        // the interrupt still absent at 47.
        std::vector<std::uint32_t> codes;
    } cases[] = {
        {"SS3: one input", 3, 0x8, ADCSSCTL_END | ADCSSCTL_IE, {Adc::code(1.0)}},
        {"SS1: three steps, END on the third",
         1,
         0x0321,
         step(2, ADCSSCTL_END | ADCSSCTL_IE),
         {Adc::code(2.0), Adc::code(0.5), Adc::code(3.3)}},
        {"SS2: a floating and an unconnected input read 0", 2, 0xB5, step(1, ADCSSCTL_END | ADCSSCTL_IE), {0, 0}},
        {"SS0: no END runs all eight steps",
         0,
         0x76543210,
         step(7, ADCSSCTL_IE),
         {0, Adc::code(2.0), Adc::code(0.5), Adc::code(3.3), Adc::code(1.65), 0, 0, 0}},
        {"SS1: the temperature sensor instead of the input",
         1,
         0x1,
         ADCSSCTL_TS | ADCSSCTL_END | ADCSSCTL_IE,
         {Adc::temperatureCode(Adc::kResetDieCelsius)}},
        {"SS2: a differential pair, AIN2 minus AIN3",
         2,
         0x1,
         ADCSSCTL_D | ADCSSCTL_END | ADCSSCTL_IE,
         {Adc::differentialCode(0.5, 3.3)}},
    };
    volts[1] = 2.0;
    volts[2] = 0.5;
    volts[3] = 3.3;
    volts[4] = 1.65;
    volts[5] = std::nullopt;  // not in analog mode
    volts[8] = 1.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the registers and FIFOs left by the previous case; the input connections survive
        // it, so the voltages are set once before the loop.
        adc.reset();
        configure(c.sequencer, c.mux, c.ctl);
        const Cycles start = clock.cycles();
        adc.write(ADCPSSI, ADCPSSI_SS(c.sequencer));
        EXPECT_TRUE(adc.read(ADCACTSS) & ADCACTSS_BUSY);
        clock.advanceByCycles(c.codes.size() * kSample - 1);
        EXPECT_FALSE(adc.read(ADCRIS) & ADC_INT_SS(c.sequencer)) << "done before its last step's time";
        clock.advanceByCycles(1);
        EXPECT_TRUE(adc.read(ADCRIS) & ADC_INT_SS(c.sequencer)) << "at " << clock.cycles() - start;
        EXPECT_FALSE(adc.read(ADCACTSS) & ADCACTSS_BUSY);
        EXPECT_EQ(drain(c.sequencer), c.codes);
    }
}

TEST(AdcCodes, VoltagesAndTheTemperatureSensorConvertAsTheDatasheetGives) {
    const struct {
        double volts;
        std::uint32_t code;
    } single[] = {{0.0, 0}, {-0.2, 0}, {1.65, 2048}, {3.3, 4095}, {3.6, 4095}, {1.0, 1241}, {0.0008, 0}, {0.00081, 1}};
    // A code is the voltage times 4096 / 3.3, rounded down and held within 0 to 4095. 1.0 V gives
    // 1241.2 and so 1241; 0.0008 V is just under one code and 0.00081 V just over; 3.3 V would
    // give 4096 and is cut to 4095.
    for (const auto& c : single) EXPECT_EQ(Adc::code(c.volts), c.code) << c.volts;
    // Differential codes are centred: equal inputs give 2048, and a difference of 3.3 V either way
    // reaches an end of the range.
    EXPECT_EQ(Adc::differentialCode(1.0, 1.0), 2048u);
    EXPECT_EQ(Adc::differentialCode(3.3, 0.0), 4095u);
    EXPECT_EQ(Adc::differentialCode(0.0, 3.3), 0u);
    // The code read back through TEMP = 147.5 - 75 x 3.3 x CODE / 4096 is the temperature within a code.
    for (const double celsius : {-40.0, 0.0, 25.0, 85.0}) {
        const std::uint32_t code = Adc::temperatureCode(celsius);
        const double back = 147.5 - 75.0 * 3.3 * code / 4096;
        // One code is worth 247.5 / 4096, about 0.06 degrees, which is the most that rounding down
        // can cost.
        EXPECT_NEAR(back, celsius, 75.0 * 3.3 / 4096) << celsius;
    }
    // (147.5 - 25) x 4096 / 247.5 = 2027.3, rounded down.
    EXPECT_EQ(Adc::temperatureCode(25.0), 2027u);
}

TEST_F(AdcFixture, TheTemperatureSensorFollowsTheDieAcrossAReset) {
    configure(3, 0, ADCSSCTL_TS | ADCSSCTL_END);
    adc.setDieTemperature(60.0);
    adc.reset();
    // The reset wiped the sequencer's set-up, so it is configured again; the die temperature is a
    // condition outside the registers and has to persist.
    configure(3, 0, ADCSSCTL_TS | ADCSSCTL_END);
    adc.write(ADCPSSI, ADCPSSI_SS(3));
    clock.advanceByCycles(kSample);
    EXPECT_EQ(drain(3), std::vector<std::uint32_t>{Adc::temperatureCode(60.0)});
}

TEST_F(AdcFixture, EachTriggerStartsOnlyTheSequencersSetToIt) {
    const struct {
        const char* name;
        std::uint32_t emux;  // sequencer 3's trigger
        std::uint32_t tssel;
        // Runs after the sequencer is enabled. The last case fires nothing, since enabling alone
        // must start it. A PWM trigger has to match in both generator and module: generator 2 of
        // PWM1 counts only once ADCTSSEL selects PWM1 for generator 2.
        std::function<void(Adc&)> fire;
        bool starts;
    } cases[] = {
        {"the processor", ADCEMUX_PROCESSOR, 0, [](Adc& a) { a.write(ADCPSSI, ADCPSSI_SS(3)); }, true},
        {"the processor, another sequencer's bit", ADCEMUX_PROCESSOR, 0,
         [](Adc& a) { a.write(ADCPSSI, ADCPSSI_SS(2)); }, false},
        {"the processor, for a sequencer set to a timer", ADCEMUX_TIMER, 0,
         [](Adc& a) { a.write(ADCPSSI, ADCPSSI_SS(3)); }, false},
        {"a timer", ADCEMUX_TIMER, 0, [](Adc& a) { a.timerTriggered(); }, true},
        {"a GPIO pin", ADCEMUX_EXTERNAL, 0, [](Adc& a) { a.gpioTriggered(); }, true},
        {"a GPIO pin, for a sequencer set to a timer", ADCEMUX_TIMER, 0, [](Adc& a) { a.gpioTriggered(); }, false},
        {"PWM0 generator 2", ADCEMUX_PWM0 + 2, 0, [](Adc& a) { a.pwmTriggered(0, 2); }, true},
        {"PWM1 generator 2 while ADCTSSEL picks PWM0", ADCEMUX_PWM0 + 2, 0, [](Adc& a) { a.pwmTriggered(1, 2); },
         false},
        {"PWM1 generator 2 picked by ADCTSSEL", ADCEMUX_PWM0 + 2, 1u << ADCTSSEL_PS_SHIFT(2),
         [](Adc& a) { a.pwmTriggered(1, 2); }, true},
        {"PWM0 generator 1, for generator 2", ADCEMUX_PWM0 + 2, 0, [](Adc& a) { a.pwmTriggered(0, 1); }, false},
        {"always, at once", ADCEMUX_ALWAYS, 0, [](Adc&) {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        adc.reset();
        adc.write(ADCTSSEL, c.tssel);
        configure(3, 0, ADCSSCTL_END | ADCSSCTL_IE, c.emux);
        c.fire(adc);
        clock.advanceByCycles(kSample);
        EXPECT_EQ((adc.read(ADCRIS) & ADC_INT_SS(3)) != 0, c.starts);
    }
}

TEST_F(AdcFixture, ADisabledSequencerIgnoresItsTriggerAndStopsAtOnce) {
    configure(1, 0, step(3, ADCSSCTL_END | ADCSSCTL_IE));
    adc.write(ADCACTSS, 0);
    adc.write(ADCPSSI, ADCPSSI_SS(1));
    clock.advanceByCycles(4 * kSample);
    EXPECT_EQ(adc.read(ADCRIS), 0u);
    adc.write(ADCACTSS, ADCACTSS_ASEN(1));
    adc.write(ADCPSSI, ADCPSSI_SS(1));
    clock.advanceByCycles(2 * kSample + kSample / 2);  // two steps done, the third being sampled
    adc.write(ADCACTSS, 0);
    EXPECT_FALSE(adc.read(ADCACTSS) & ADCACTSS_BUSY);
    clock.advanceByCycles(4 * kSample);
    EXPECT_EQ(adc.read(ADCRIS), 0u);
    // The two finished steps keep their results in the FIFO, while the interrupted third adds
    // none. The interrupt was set for the fourth step, so ADCRIS stays 0.
    EXPECT_EQ(drain(1).size(), 2u);
}

TEST_F(AdcFixture, AlwaysSamplesOverAndOverAndGivesWayToHigherPriorities) {
    volts[0] = 1.0;
    volts[1] = 2.0;
    // A lower number is more urgent: sequencer 0 gets 3, the least urgent, and sequencer 3 gets 0.
    adc.write(ADCSSPRI, 3u << ADCSSPRI_SHIFT(0) | 0u << ADCSSPRI_SHIFT(3));
    configure(0, 0x0, ADCSSCTL_END, ADCEMUX_ALWAYS);  // low priority, one step, over and over
    configure(3, 0x1, ADCSSCTL_END | ADCSSCTL_IE);
    clock.advanceByCycles(3 * kSample);
    EXPECT_EQ(drain(0), (std::vector<std::uint32_t>{Adc::code(1.0), Adc::code(1.0), Adc::code(1.0)}));
    adc.write(ADCPSSI, ADCPSSI_SS(3));  // waits for the always sequence's step under way
    // A step under way is not cut short. The trigger comes at cycle 48, sequencer 0's fourth step
    // ends at 64, and sequencer 3 converts from there to 80.
    clock.advanceByCycles(kSample);
    EXPECT_FALSE(adc.read(ADCRIS) & ADC_INT_SS(3));
    clock.advanceByCycles(kSample);
    EXPECT_TRUE(adc.read(ADCRIS) & ADC_INT_SS(3));
    EXPECT_EQ(drain(3), std::vector<std::uint32_t>{Adc::code(2.0)});
    EXPECT_EQ(drain(0).size(), 1u) << "the always sequence paused for the higher priority";
}

TEST_F(AdcFixture, PendingSequencesRunByPriorityThenByNumber) {
    const struct {
        const char* name;
        // One hex digit per sequencer, the lowest for SS0: 0x0112 gives SS0 priority 2 and SS1 and
        // SS2 priority 1, so the order is 1, 2, 0.
        std::uint32_t sspri;
        std::vector<unsigned> order;  // of SS0..SS2, triggered while SS3 converts
    } cases[] = {
        {"as at reset: by number", ADCSSPRI_RESET, {0, 1, 2}},
        {"reversed", 0x0123, {2, 1, 0}},
        {"equal priorities: by number", 0x0000, {0, 1, 2}},
        {"two equal, one higher", 0x0112, {1, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        adc.reset();
        adc.write(ADCSSPRI, c.sspri);
        for (unsigned n = 0; n < 4; ++n) configure(n, 0, ADCSSCTL_END | ADCSSCTL_IE);
        // SS3 occupies the converter first, so the other three are all pending when the next one
        // is chosen. Without it the first choice could be made before all had been triggered.
        adc.write(ADCPSSI, ADCPSSI_SS(3));
        adc.write(ADCPSSI, ADCPSSI_SS(0) | ADCPSSI_SS(1) | ADCPSSI_SS(2));
        clock.advanceByCycles(kSample);
        std::vector<unsigned> order;
        for (unsigned k = 0; k < 3; ++k) {
            // The flags are not cleared between rounds, so the newly finished sequencer is found
            // by comparing with the flags before the step.
            const std::uint32_t before = adc.read(ADCRIS);
            clock.advanceByCycles(kSample);
            const std::uint32_t done = adc.read(ADCRIS) & ~before;
            for (unsigned n = 0; n < 3; ++n)
                if (done & ADC_INT_SS(n)) order.push_back(n);
        }
        EXPECT_EQ(order, c.order);
    }
}

TEST_F(AdcFixture, FifoOverflowDropsTheNewestAndUnderflowRepeatsTheTail) {
    volts[0] = 0.5;
    volts[1] = 1.0;
    // The mux 0x1000 samples AIN0 three times and AIN1 last, so the final entry can be told from
    // the others.
    configure(2, 0x1000, step(3, ADCSSCTL_END));  // four steps fill the four entries
    adc.write(ADCPSSI, ADCPSSI_SS(2));
    clock.advanceByCycles(4 * kSample);
    // The exact comparison also shows that the write pointer has wrapped to 0. The pointers are
    // equal in a full and in an empty FIFO, and only the flags tell the two apart.
    EXPECT_EQ(adc.read(ss(2, ADCSSFSTAT)), ADCSSFSTAT_FULL);  // both pointers at 0
    // A new voltage makes the second run's codes recognisable, should they wrongly replace the
    // kept ones.
    volts[0] = 2.0;
    adc.write(ADCPSSI, ADCPSSI_SS(2));
    clock.advanceByCycles(4 * kSample);
    EXPECT_EQ(adc.read(ADCOSTAT), ADC_INT_SS(2));
    adc.write(ADCOSTAT, ADC_INT_SS(2));
    EXPECT_EQ(adc.read(ADCOSTAT), 0u);
    EXPECT_EQ(adc.read(ss(2, ADCSSFIFO)), Adc::code(0.5)) << "the first sequence's results were kept";
    EXPECT_EQ(adc.read(ss(2, ADCSSFSTAT)), 1u << ADCSSFSTAT_TPTR_SHIFT);
    EXPECT_EQ(drain(2), (std::vector<std::uint32_t>{Adc::code(0.5), Adc::code(0.5), Adc::code(1.0)}));
    EXPECT_EQ(adc.read(ADCUSTAT), 0u);
    // After four reads the tail pointer is back at entry 0, so the repeated value is the oldest
    // result, 0.5 V, and not the 1.0 V read last.
    EXPECT_EQ(adc.read(ss(2, ADCSSFIFO)), Adc::code(0.5)) << "an empty FIFO's tail entry again";
    EXPECT_EQ(adc.read(ADCUSTAT), ADC_INT_SS(2));
    EXPECT_EQ(adc.read(ss(2, ADCSSFSTAT)), ADCSSFSTAT_EMPTY) << "an underflow moves no pointer";
}

TEST_F(AdcFixture, InterruptLineFollowsRisMaskedByImUntilCleared) {
    // Two steps raise the interrupt, the second and the fourth, so one sequence can show it being
    // set, cleared and set again.
    configure(1, 0, step(1, ADCSSCTL_IE) | step(3, ADCSSCTL_END | ADCSSCTL_IE));
    adc.write(ADCPSSI, ADCPSSI_SS(1));
    clock.advanceByCycles(2 * kSample);
    EXPECT_EQ(adc.read(ADCRIS), ADC_INT_SS(1)) << "IE on the second step";
    EXPECT_EQ(adc.read(ADCISC), 0u);
    EXPECT_FALSE(lines[1]);
    // Unmasking an interrupt that is already pending raises the line at once, without a new
    // conversion.
    adc.write(ADCIM, ADC_INT_SS(1));
    EXPECT_EQ(adc.read(ADCISC), ADC_INT_SS(1));
    EXPECT_TRUE(lines[1]);
    adc.write(ADCISC, ADC_INT_SS(1));
    EXPECT_FALSE(lines[1]);
    EXPECT_EQ(adc.read(ADCRIS), 0u);
    clock.advanceByCycles(2 * kSample);
    EXPECT_TRUE(lines[1]) << "IE on the last step sets it again";
    EXPECT_FALSE(lines[0] || lines[2] || lines[3]);
}

TEST_F(AdcFixture, AveragingTakesItsSamplesAndTheRateFollowsAdcpcAndTheClock) {
    const struct {
        const char* name;
        // sac is a power of two: 2 averages 4 samples and 6 averages 64, while 7 is treated like
        // 6.
        std::uint32_t sac, pc;
        std::uint64_t systemHz;
        // System clock divided by sample rate, times the averaging: 50 MHz / 250 ksps = 200
        // cycles, times 8 is 1600.
        Cycles cycles;  // for one step
    } cases[] = {
        {"1 Msps at 16 MHz", 0, ADCPC_SR_1M, kPioscHz, 16},
        {"4x averaging", 2, ADCPC_SR_1M, kPioscHz, 64},
        {"64x averaging", 6, ADCPC_SR_1M, kPioscHz, 1024},
        {"reserved averaging 7 as 64x", 7, ADCPC_SR_1M, kPioscHz, 1024},
        {"500 ksps", 0, ADCPC_SR_500K, kPioscHz, 32},
        {"250 ksps", 0, ADCPC_SR_250K, kPioscHz, 64},
        {"125 ksps", 0, ADCPC_SR_125K, kPioscHz, 128},
        {"a reserved rate between, the lower", 0, 0x6, kPioscHz, 32},
        {"1 Msps at 80 MHz", 0, ADCPC_SR_1M, 80'000'000, 80},
        {"8x at 250 ksps and 50 MHz", 3, ADCPC_SR_250K, 50'000'000, 8 * 200},
    };
    volts[0] = 1.2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        adc.reset();
        // The system clock lies outside the ADC, whose reset leaves it alone, so a case sets its
        // own frequency.
        clocks.system.set(c.systemHz);
        adc.write(ADCSAC, c.sac);
        adc.write(ADCPC, c.pc);
        configure(3, 0, ADCSSCTL_END | ADCSSCTL_IE);
        adc.write(ADCPSSI, ADCPSSI_SS(3));
        clock.advanceByCycles(c.cycles - 1);
        EXPECT_EQ(adc.read(ADCRIS), 0u);
        clock.advanceByCycles(1);
        EXPECT_EQ(adc.read(ADCRIS), ADC_INT_SS(3));
        EXPECT_EQ(drain(3), std::vector<std::uint32_t>{Adc::code(1.2)});
    }
}

TEST(AdcSync, GsyncStartsWhatWaitsInBothAdcs) {
    Clock clock;
    ChipClocks clocks{clock};
    Adc adc0{clock, clocks.system}, adc1{clock, clocks.system};
    // Writing GSYNC makes the model raise a signal, and the test passes it on to both ADCs, the
    // writer included. The subscription is held in a variable for the length of the test.
    const Subscription a = adc0.gsyncWritten.subscribe([&] {
        adc0.globalSync();
        adc1.globalSync();
    });
    for (Adc* adc : {&adc0, &adc1}) {
        adc->write(ADC_SS(3) + ADCSSCTL, ADCSSCTL_END | ADCSSCTL_IE);
        adc->write(ADCACTSS, ADCACTSS_ASEN(3));
        adc->write(ADCPSSI, ADCPSSI_SS(3) | ADCPSSI_SYNCWAIT);
        // Only the wait flag reads back; the sequencer bit written with it does not.
        EXPECT_EQ(adc->read(ADCPSSI), ADCPSSI_SYNCWAIT);
    }
    clock.advanceByCycles(4 * kSample);
    EXPECT_EQ(adc0.read(ADCRIS) | adc1.read(ADCRIS), 0u) << "waiting for GSYNC";
    adc0.write(ADCPSSI, ADCPSSI_GSYNC);
    // A single write to adc0 releases both, and one sample time later both have finished.
    clock.advanceByCycles(kSample);
    EXPECT_EQ(adc0.read(ADCRIS), ADC_INT_SS(3));
    EXPECT_EQ(adc1.read(ADCRIS), ADC_INT_SS(3));
}

}  // namespace
}  // namespace sim
