// The ADCs on the board: an analog input reads its pin's net only in analog mode, and the ADCs'
// triggers from a GPIO pin and a PWM generator reach them through the chip.
#include <gtest/gtest.h>

#include "board/regs/adc.h"
#include "board/regs/gpio.h"
#include "board/regs/pwm.h"
#include "board/regs/sysctl.h"
#include "sim/board/board.h"
#include "sim/devices/pin_probe/pin_probe.h"
#include "sim/devices/potentiometer/potentiometer.h"

namespace sim {
namespace {

constexpr Cycles kOneSample = 16;       // one sample at 1 Msps with the 16 MHz system clock
constexpr std::uint8_t kPe5 = 1u << 5;  // POT1's wiper, AIN8

class AdcPinsTest : public ::testing::Test {
protected:
    AdcPinsTest() {
        board.bus.write(SYSCTL_BASE + RCGCGPIO, GPIO_PORT_BIT(1) | GPIO_PORT_BIT(4));
        board.bus.write(SYSCTL_BASE + RCGCADC, 0x3);
        board.bus.write(SYSCTL_BASE + RCGCPWM, 0x1);
        board.clock.advanceByCycles(SysCtl::kSettleCycles);
    }
    void port(std::uint32_t offset, std::uint32_t value) { board.bus.write(GPIO_PORTE_BASE + offset, value); }
    void adc0(std::uint32_t offset, std::uint32_t value) { board.bus.write(ADC0_BASE + offset, value); }
    // SS3 of ADC0 samples AIN8 once on `trigger`; the result after one sample time.
    void setUpSs3(std::uint32_t trigger = ADCEMUX_PROCESSOR) {
        adc0(ADCEMUX, trigger << ADCEMUX_SHIFT(3));
        adc0(ADC_SS(3) + ADCSSMUX, 8);
        adc0(ADC_SS(3) + ADCSSCTL, ADCSSCTL_END | ADCSSCTL_IE);
        adc0(ADCACTSS, ADCACTSS_ASEN(3));
    }
    std::optional<std::uint32_t> result() {
        board.clock.advanceByCycles(kOneSample);
        if (!(board.bus.read(ADC0_BASE + ADCRIS) & ADC_INT_SS(3))) return std::nullopt;
        board.bus.write(ADC0_BASE + ADCISC, ADC_INT_SS(3));
        return board.bus.read(ADC0_BASE + ADC_SS(3) + ADCSSFIFO);
    }

    Board board{WiringOptions{.analog = true}};
    Potentiometer& pot = board.device<Potentiometer>("POT1");
};

TEST_F(AdcPinsTest, AnInputReadsItsPinOnlyInAnalogMode) {
    const struct {
        const char* name;
        std::uint8_t amsel, afsel, den;
        bool reads;
    } cases[] = {
        {"analog mode", kPe5, kPe5, 0, true},
        {"without GPIOAMSEL", 0, kPe5, 0, false},
        {"digitally enabled too", kPe5, kPe5, kPe5, false},
        {"without GPIOAFSEL", kPe5, 0, 0, false},
    };
    setUpSs3();
    pot.turn(40);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port(GPIOAFSEL, c.afsel);
        port(GPIODEN, c.den);
        port(GPIOAMSEL, c.amsel);
        board.bus.write(ADC0_BASE + ADCPSSI, ADCPSSI_SS(3));
        EXPECT_EQ(result(), c.reads ? Adc::code(0.4 * kSupplyVolts) : 0u);
    }
    EXPECT_EQ(board.gpio('E').pinFunction(5), "analog");
}

TEST_F(AdcPinsTest, TurningThePotentiometerChangesTheNextConversion) {
    port(GPIOAFSEL, kPe5);
    port(GPIOAMSEL, kPe5);
    setUpSs3();
    for (const double percent : {0.0, 25.0, 50.0, 100.0}) {
        pot.turn(percent);
        board.bus.write(ADC0_BASE + ADCPSSI, ADCPSSI_SS(3));
        EXPECT_EQ(result(), Adc::code(percent / 100 * kSupplyVolts)) << percent;
    }
}

TEST_F(AdcPinsTest, AGpioPinWithItsAdcctlBitTriggers) {
    port(GPIOAFSEL, kPe5);
    port(GPIOAMSEL, kPe5);
    pot.turn(50);
    setUpSs3(ADCEMUX_EXTERNAL);
    // PB0 an input, rising edges, driven by the test probe.
    board.bus.write(GPIO_PORTB_BASE + GPIODEN, 0x01);
    board.bus.write(GPIO_PORTB_BASE + GPIOIEV, 0x01);
    PinProbe& probe = board.device<PinProbe>("pins");
    probe.drive({'B', 0}, Drive::High);
    EXPECT_EQ(result(), std::nullopt) << "GPIOADCCTL not set";
    probe.drive({'B', 0}, Drive::Low);
    board.bus.write(GPIO_PORTB_BASE + GPIOADCCTL, 0x01);
    probe.drive({'B', 0}, Drive::High);
    EXPECT_EQ(result(), Adc::code(0.5 * kSupplyVolts));
    probe.drive({'B', 0}, Drive::Low);
    EXPECT_EQ(result(), std::nullopt) << "a falling edge is not the one set";
}

TEST_F(AdcPinsTest, APwmGeneratorTriggersAtTheEventsItsTriggerBitsEnable) {
    port(GPIOAFSEL, kPe5);
    port(GPIOAMSEL, kPe5);
    pot.turn(10);
    setUpSs3(ADCEMUX_PWM0 + 1);
    const std::uint32_t gen = PWM0_BASE + PWM_GEN(1);
    board.bus.write(gen + PWMnLOAD, 99);  // a period of 100 system clocks
    board.bus.write(gen + PWMnINTEN, PWMn_CNTZERO << PWMnINTEN_TR_SHIFT);
    board.bus.write(gen + PWMnCTL, PWMnCTL_ENABLE);
    // Enabled at 0, the counter first reaches 0 again a period later, and a result is ready a
    // sample time after each 0.
    board.clock.advanceByCycles(100);
    std::vector<std::uint32_t> results;
    for (int period = 0; period < 3; ++period) {
        if (const auto r = result()) results.push_back(*r);
        board.clock.advanceByCycles(100 - kOneSample);
    }
    EXPECT_EQ(results, std::vector<std::uint32_t>(3, Adc::code(0.1 * kSupplyVolts)));
}

}  // namespace
}  // namespace sim
