// The ADC, PWM and pin calls of the driver layer on the board model: what each leaves in the
// registers, the order where it matters, and that the blocks then convert the potentiometer and
// drive the LED's pin as asked.
#include <gtest/gtest.h>

#include <vector>

#include "board/reg.h"
#include "board/regs/adc.h"
#include "board/regs/gpio.h"
#include "board/regs/pwm.h"
#include "board/regs/sysctl.h"
#include "platform/adc.h"
#include "platform/gpio.h"
#include "platform/pwm.h"
#include "platform/sysctl.h"
#include "sim/devices/potentiometer/potentiometer.h"
#include "sim/host/host_board.h"

namespace {

using sim::RegisterAccess;

// Shared setup for the ADC, PWM and pin tests: a simulated board with analog wiring, whose
// register accesses are logged in the order they happen. The log also holds the reads and writes a
// test makes itself through reg::, so a test that checks order clears it first.
class AdcPwmCallsTest : public ::testing::Test {
protected:
    // ADC0, PWM1 and ports E and F get their clocks before any test touches their registers. The
    // subscription comes last, which keeps these enables out of the log.
    void SetUp() override {
        SysCtlPeripheralEnable(SYSCTL_PERIPH_ADC0);
        SysCtlPeripheralEnable(SYSCTL_PERIPH_PWM1);
        SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOE);
        SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOF);
        watch = host.registerAccessed.subscribe([this](const RegisterAccess& a) { accesses.push_back(a); });
    }
    // Index of the first matching access, or accesses.size() when there is none, so an access that
    // never happened ranks after all recorded ones in a comparison.
    std::size_t find(bool write, std::uint32_t address) const {
        for (std::size_t n = 0; n < accesses.size(); ++n)
            if (accesses[n].write == write && accesses[n].address == address) return n;
        return accesses.size();
    }

    // Declared before watch and therefore destroyed after it: the subscription ends while the
    // board still exists.
    sim::HostBoard host{sim::WiringOptions{.analog = true}};
    sim::Subscription watch;
    std::vector<RegisterAccess> accesses;
};

// ADC0 and PWM1 are already on from SetUp, so their rows show that a repeated enable leaves the
// gate set; ADC1 and PWM0 are switched on here for the first time.
TEST_F(AdcPwmCallsTest, PeripheralEnableGatesTheAdcsAndThePwmModules) {
    const struct {
        std::uint32_t id, rcgc, bit;
    } cases[] = {
        {SYSCTL_PERIPH_ADC0, RCGCADC, 1u << 0},
        {SYSCTL_PERIPH_ADC1, RCGCADC, 1u << 1},
        {SYSCTL_PERIPH_PWM0, RCGCPWM, 1u << 0},
        {SYSCTL_PERIPH_PWM1, RCGCPWM, 1u << 1},
    };
    for (const auto& c : cases) {
        SysCtlPeripheralEnable(c.id);
        EXPECT_TRUE(reg::read(SYSCTL_BASE + c.rcgc) & c.bit) << std::hex << c.id;
    }
}

TEST_F(AdcPwmCallsTest, SequenceCallsSetTheirFieldsOnly) {
    // With all four trigger fields full, a field that is replaced shows up as cleared bits:
    // sequencer 2 owns the third nibble, and 0xFFFF becomes 0xF7FF.
    reg::write(ADC0_BASE + ADCEMUX, 0xFFFF);
    ADCSequenceConfigure(ADC0_BASE, 2, ADC_TRIGGER_PWM1 | ADC_TRIGGER_PWM_MOD1, 0);
    EXPECT_EQ(reg::read(ADC0_BASE + ADCEMUX), 0xF7FFu);
    EXPECT_EQ(reg::read(ADC0_BASE + ADCTSSEL), 1u << ADCTSSEL_PS_SHIFT(1));
    // Priorities are one nibble per sequencer. Giving sequencer 2 priority 0 changes only the
    // third nibble, and the next call changes only sequencer 1's, from 1 to 2.
    EXPECT_EQ(reg::read(ADC0_BASE + ADCSSPRI), 0x3010u);
    ADCSequenceConfigure(ADC0_BASE, 1, ADC_TRIGGER_PWM1, 2);
    // The module choice belongs to the PWM generator, not to the sequencer. Configuring sequencer
    // 1 without the MOD1 flag therefore also undoes what the call for sequencer 2 selected.
    EXPECT_EQ(reg::read(ADC0_BASE + ADCTSSEL), 0u) << "generator 1 of PWM0 again";
    EXPECT_EQ(reg::read(ADC0_BASE + ADCSSPRI), 0x3020u);

    // Each step owns one nibble in both registers and the expected values accumulate from row to
    // row, so the order of the rows matters. The last row configures step 1 again: its channel
    // nibble goes from B to 1 and its differential bit disappears, which shows that old bits are
    // cleared and not just ORed over.
    const struct {
        std::uint32_t step, config, mux, ctl;  // sequencer 0's registers after the step
    } steps[] = {
        {0, ADC_CTL_CH3, 0x00000003, 0x00000000},
        {1, ADC_CTL_CH11 | ADC_CTL_D, 0x000000B3, 0x00000010},
        {2, ADC_CTL_TS | ADC_CTL_IE | ADC_CTL_END, 0x000000B3, 0x00000E10},
        {7, ADC_CTL_CH8 | ADC_CTL_END, 0x800000B3, 0x20000E10},
        {1, ADC_CTL_CH1, 0x80000013, 0x20000E00},
    };
    for (const auto& s : steps) {
        ADCSequenceStepConfigure(ADC0_BASE, 0, s.step, s.config);
        EXPECT_EQ(reg::read(ADC0_BASE + ADC_SS(0) + ADCSSMUX), s.mux) << s.step;
        EXPECT_EQ(reg::read(ADC0_BASE + ADC_SS(0) + ADCSSCTL), s.ctl) << s.step;
    }

    ADCSequenceEnable(ADC0_BASE, 3);
    ADCSequenceEnable(ADC0_BASE, 1);
    // Sequencer 3's trigger nibble is still 0xF from the 0xFFFF written at the start. It converts
    // continuously once enabled, hence the busy bit, which goes away when it is disabled.
    EXPECT_EQ(reg::read(ADC0_BASE + ADCACTSS), 0xAu | ADCACTSS_BUSY) << "SS3's always trigger";
    ADCSequenceDisable(ADC0_BASE, 3);
    EXPECT_EQ(reg::read(ADC0_BASE + ADCACTSS), 0x2u);

    // The register holds the power of two, rounded down and limited to 6: a factor of 3 gives 1
    // like 2 does, 128 gives 6 like 64, and 0 and 1 both mean no averaging.
    const struct {
        std::uint32_t factor, avg;
    } averaging[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {16, 4}, {64, 6}, {128, 6}};
    for (const auto& a : averaging) {
        ADCHardwareOversampleConfigure(ADC0_BASE, a.factor);
        EXPECT_EQ(reg::read(ADC0_BASE + ADCSAC), a.avg) << a.factor;
    }
}

TEST_F(AdcPwmCallsTest, ProcessorTriggerInterruptsAndDataGetReadThePotentiometer) {
    GPIOPinTypeADC(GPIO_PORTE_BASE, GPIO_PIN_5);
    EXPECT_EQ(host.board.gpio('E').pinFunction(5), "analog");
    host.board.device<sim::Potentiometer>("POT1").turn(60);
    // The sequencer stays off while its trigger and steps are changed and is enabled only once the
    // last step is in place.
    ADCSequenceDisable(ADC0_BASE, 1);
    ADCSequenceConfigure(ADC0_BASE, 1, ADC_TRIGGER_PROCESSOR, 0);
    ADCSequenceStepConfigure(ADC0_BASE, 1, 0, ADC_CTL_CH8);
    // The second step samples the temperature sensor. Its IE bit raises the status after that
    // sample and END stops the sequence there, so one trigger yields two results.
    ADCSequenceStepConfigure(ADC0_BASE, 1, 1, ADC_CTL_TS | ADC_CTL_IE | ADC_CTL_END);
    ADCSequenceEnable(ADC0_BASE, 1);
    accesses.clear();
    ADCIntEnable(ADC0_BASE, 1);
    // A stale status is cleared before the line is unmasked.
    EXPECT_LT(find(true, ADC0_BASE + ADCISC), find(true, ADC0_BASE + ADCIM));
    EXPECT_FALSE(host.board.scs.interruptLine(ADC0SS1_IRQ));
    ADCProcessorTrigger(ADC0_BASE, 1);
    EXPECT_EQ(ADCIntStatus(ADC0_BASE, 1, false), 0u);
    // Conversion takes time, so the status is still 0 right after the trigger. Both samples are
    // done after 16 cycles each.
    host.board.clock.advanceByCycles(2 * 16);
    EXPECT_NE(ADCIntStatus(ADC0_BASE, 1, false), 0u);
    EXPECT_NE(ADCIntStatus(ADC0_BASE, 1, true), 0u);
    EXPECT_TRUE(host.board.scs.interruptLine(ADC0SS1_IRQ));
    // Clearing the status leaves the FIFO alone: both results can still be read below.
    ADCIntClear(ADC0_BASE, 1);
    EXPECT_EQ(ADCIntStatus(ADC0_BASE, 1, false), 0u);
    std::uint32_t results[4] = {};
    EXPECT_EQ(ADCSequenceDataGet(ADC0_BASE, 1, results), 2);
    EXPECT_EQ(results[0], sim::Adc::code(0.6 * sim::kSupplyVolts));
    EXPECT_EQ(results[1], sim::Adc::temperatureCode(sim::Adc::kResetDieCelsius));
    // The first call emptied the FIFO, so a second one finds nothing and returns 0.
    EXPECT_EQ(ADCSequenceDataGet(ADC0_BASE, 1, results), 0);
}

TEST_F(AdcPwmCallsTest, PinTypesLeaveTheOtherPinsAlone) {
    // All bits start set, so the pins that lose theirs stand out: pins 4 and 5 are 0x30, and 0xFF
    // without them is 0xCF.
    reg::write(GPIO_PORTE_BASE + GPIODEN, 0xFF);
    reg::write(GPIO_PORTE_BASE + GPIODIR, 0xFF);
    reg::write(GPIO_PORTE_BASE + GPIOPUR, 0xFF);
    GPIOPinTypeADC(GPIO_PORTE_BASE, GPIO_PIN_4 | GPIO_PIN_5);
    EXPECT_EQ(reg::read(GPIO_PORTE_BASE + GPIODEN), 0xCFu);
    EXPECT_EQ(reg::read(GPIO_PORTE_BASE + GPIODIR), 0xCFu);
    EXPECT_EQ(reg::read(GPIO_PORTE_BASE + GPIOPUR), 0xCFu);
    EXPECT_EQ(reg::read(GPIO_PORTE_BASE + GPIOAMSEL), 0x30u);
    EXPECT_EQ(reg::read(GPIO_PORTE_BASE + GPIOAFSEL), 0x30u);
    // Turning pin 5 from analog to PWM takes it out of GPIOAMSEL (0x30 to 0x10) and makes it
    // digital again (0xCF to 0xEF), while pin 4 stays analog.
    GPIOPinTypePWM(GPIO_PORTE_BASE, GPIO_PIN_5);
    EXPECT_EQ(reg::read(GPIO_PORTE_BASE + GPIOAMSEL), 0x10u);
    EXPECT_EQ(reg::read(GPIO_PORTE_BASE + GPIODEN), 0xEFu);
    EXPECT_EQ(reg::read(GPIO_PORTE_BASE + GPIOAFSEL), 0x30u);
    EXPECT_EQ(reg::read(GPIO_PORTE_BASE + GPIOPUR), 0xCFu);
}

// Counting down, the load is period - 1 and the compare is load - width: 999 - 250 = 749. A width
// of the period or more stops at 0 instead of wrapping. Counting up and down, both are halved:
// 1000 / 2 = 500 and 500 - 250 / 2 = 375.
TEST_F(AdcPwmCallsTest, PeriodAndPulseWidthInBothModes) {
    const struct {
        std::uint32_t config, period, width;
        std::uint32_t load, compare;
    } cases[] = {
        {PWM_GEN_MODE_DOWN, 1000, 250, 999, 749},    {PWM_GEN_MODE_DOWN, 1000, 1000, 999, 0},
        {PWM_GEN_MODE_DOWN, 1000, 5000, 999, 0},     {PWM_GEN_MODE_DOWN, 1000, 0, 999, 999},
        {PWM_GEN_MODE_UP_DOWN, 1000, 250, 500, 375}, {PWM_GEN_MODE_UP_DOWN, 1000, 1000, 500, 0},
        {PWM_GEN_MODE_UP_DOWN, 1000, 0, 500, 500},
    };
    for (const auto& c : cases) {
        // The mode has to be set first, because the period and width calls compute their values
        // according to it.
        PWMGenConfigure(PWM1_BASE, PWM_GEN_2, c.config);
        PWMGenPeriodSet(PWM1_BASE, PWM_GEN_2, c.period);
        EXPECT_EQ(reg::read(PWM1_BASE + PWM_GEN(2) + PWMnLOAD), c.load) << c.config << " " << c.period;
        EXPECT_EQ(PWMGenPeriodGet(PWM1_BASE, PWM_GEN_2), c.period);
        PWMPulseWidthSet(PWM1_BASE, PWM_OUT_5, c.width);
        EXPECT_EQ(reg::read(PWM1_BASE + PWM_GEN(2) + PWMnCMPB), c.compare) << c.config << " " << c.width;
    }
    // The last row left the generator in up/down mode with a load of 500, so a width of 100 gives
    // 500 - 50 = 450.
    PWMPulseWidthSet(PWM1_BASE, PWM_OUT_4, 100);
    EXPECT_EQ(reg::read(PWM1_BASE + PWM_GEN(2) + PWMnCMPA), 450u) << "A of the same generator";
}

TEST_F(AdcPwmCallsTest, ConfigureKeepsEnableAndSetsTheActions) {
    PWMGenConfigure(PWM1_BASE, PWM_GEN_3, PWM_GEN_MODE_DOWN);
    PWMGenEnable(PWM1_BASE, PWM_GEN_3);
    // Reconfiguring a running generator replaces its mode and update bits but must not stop it, so
    // ENABLE is expected to survive.
    PWMGenConfigure(PWM1_BASE, PWM_GEN_3, PWM_GEN_MODE_UP_DOWN | PWM_GEN_MODE_SYNC | PWM_GEN_MODE_GEN_SYNC_LOCAL);
    EXPECT_EQ(reg::read(PWM1_BASE + PWM_GEN(3) + PWMnCTL),
              PWMnCTL_ENABLE | PWMnCTL_MODE | PWMnCTL_LOADUPD | PWMnCTL_CMPAUPD | PWMnCTL_CMPBUPD |
                  PWM_UPD_LOCAL << PWMnCTL_GENAUPD_SHIFT | PWM_UPD_LOCAL << PWMnCTL_GENBUPD_SHIFT);
    EXPECT_EQ(reg::read(PWM1_BASE + PWM_GEN(3) + PWMnGENA), 0x0B0u);
    EXPECT_EQ(reg::read(PWM1_BASE + PWM_GEN(3) + PWMnGENB), 0xB00u);
    // Disabled first, since the configure call keeps ENABLE. The control register then reads 0
    // only if the earlier mode and update bits were cleared too.
    PWMGenDisable(PWM1_BASE, PWM_GEN_3);
    PWMGenConfigure(PWM1_BASE, PWM_GEN_3, PWM_GEN_MODE_DOWN);
    EXPECT_EQ(reg::read(PWM1_BASE + PWM_GEN(3) + PWMnCTL), 0u);
    EXPECT_EQ(reg::read(PWM1_BASE + PWM_GEN(3) + PWMnGENA), 0x08Cu);
    EXPECT_EQ(reg::read(PWM1_BASE + PWM_GEN(3) + PWMnGENB), 0x80Cu);

    PWMOutputState(PWM1_BASE, PWM_OUT_5_BIT | PWM_OUT_7_BIT, true);
    PWMOutputState(PWM1_BASE, PWM_OUT_7_BIT, false);
    EXPECT_EQ(reg::read(PWM1_BASE + PWMENABLE), PWM_OUT_5_BIT);
    PWMOutputInvert(PWM1_BASE, PWM_OUT_6_BIT, true);
    EXPECT_EQ(reg::read(PWM1_BASE + PWMINVERT), PWM_OUT_6_BIT);
    // Interrupt and ADC trigger sources share one register; removing the interrupt must leave the
    // trigger in place.
    PWMGenIntTrigEnable(PWM1_BASE, PWM_GEN_1, PWM_INT_CNT_ZERO | PWM_TR_CNT_AD);
    PWMGenIntTrigDisable(PWM1_BASE, PWM_GEN_1, PWM_INT_CNT_ZERO);
    EXPECT_EQ(reg::read(PWM1_BASE + PWM_GEN(1) + PWMnINTEN), PWM_TR_CNT_AD);
}

TEST_F(AdcPwmCallsTest, PwmClockSetWritesOnlyTheDividerOfRcc) {
    const std::uint32_t before = reg::read(SYSCTL_BASE + RCC);
    const struct {
        std::uint32_t config;
        std::uint64_t hz;
    } cases[] = {{SYSCTL_PWMDIV_2, 8'000'000},
                 {SYSCTL_PWMDIV_64, 250'000},
                 {SYSCTL_PWMDIV_8, 2'000'000},
                 {SYSCTL_PWMDIV_1, 16'000'000}};
    // The rows run one after another on the same register, so each must replace the previous
    // divider. From 16 MHz, / 64 gives 250 kHz, and the final / 1 has to bring back the full
    // clock.
    for (const auto& c : cases) {
        SysCtlPWMClockSet(c.config);
        EXPECT_EQ(reg::read(SYSCTL_BASE + RCC) & ~(RCC_USEPWMDIV | RCC_PWMDIV_MASK),
                  before & ~(RCC_USEPWMDIV | RCC_PWMDIV_MASK));
        EXPECT_EQ(host.board.chip.clocks.pwm.hz(), c.hz) << std::hex << c.config;
    }
}

TEST_F(AdcPwmCallsTest, TheLedPinCarriesTheDutyAsked) {
    GPIOPinConfigure(GPIO_PF1_M1PWM5);
    GPIOPinTypePWM(GPIO_PORTF_BASE, GPIO_PIN_1);
    EXPECT_EQ(host.board.gpio('F').pinFunction(1), "M1PWM5");
    SysCtlPWMClockSet(SYSCTL_PWMDIV_4);
    PWMGenConfigure(PWM1_BASE, PWM_GEN_2, PWM_GEN_MODE_DOWN | PWM_GEN_MODE_NO_SYNC);
    PWMGenPeriodSet(PWM1_BASE, PWM_GEN_2, 400);
    PWMPulseWidthSet(PWM1_BASE, PWM_OUT_5, 100);
    PWMOutputState(PWM1_BASE, PWM_OUT_5_BIT, true);
    // Started last, when pin, period, width and output are already set.
    PWMGenEnable(PWM1_BASE, PWM_GEN_2);
    // High 100 of each 400 PWM clocks, 4 system clocks each.
    std::vector<sim::Cycles> edges;
    const sim::Subscription watching = host.board.net({'F', 1}).changed.subscribe(
        [&](const sim::Net::Change& c) { edges.push_back(host.board.clock.cycleAt(c.at)); });
    // Three periods of 1600 cycles with two edges each, plus a small margin, give the six edges
    // required below.
    host.board.clock.advanceByCycles(3 * 1600 + 100);
    ASSERT_GE(edges.size(), 6u);
    // The first recorded edge has to be the rising one: 100 x 4 = 400 cycles is the high time,
    // while the low time would be 1200. Even-numbered edges are then one full period apart.
    EXPECT_EQ(edges[1] - edges[0], 400u);
    EXPECT_EQ(edges[2] - edges[0], 1600u);
    EXPECT_EQ(edges[4] - edges[2], 1600u);
}

}  // namespace
