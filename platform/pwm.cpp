/*
 * Drives the PWM generators purely through their registers: period and counting mode live in the
 * hardware and are read back when needed. Configure a generator first, because period and width
 * are both worked out from the counting mode in its control register. Set the period next, since a
 * width becomes a compare value measured from LOAD, and a later period change leaves that compare
 * value as it was. Enabling a generator and passing its outputs to the pins are separate steps.
 */
#include "platform/pwm.h"

#include "board/reg.h"

namespace {

constexpr std::uint32_t kGeneratorMask = 0x1C0;  // the generator's offset within an output's name
constexpr std::uint32_t kOutputB = 1;            // an odd output is its generator's B

// Actions PWMGenConfigure sets for output A (B's are the same on compare B).
constexpr std::uint32_t kDownActions = PWM_ACT_HIGH << PWMnGEN_ACTLOAD_SHIFT | PWM_ACT_LOW << PWMnGEN_ACTCMPAD_SHIFT;
constexpr std::uint32_t kDownActionsB = PWM_ACT_HIGH << PWMnGEN_ACTLOAD_SHIFT | PWM_ACT_LOW << PWMnGEN_ACTCMPBD_SHIFT;
constexpr std::uint32_t kUpDownActions = PWM_ACT_HIGH << PWMnGEN_ACTCMPAU_SHIFT | PWM_ACT_LOW << PWMnGEN_ACTCMPAD_SHIFT;
constexpr std::uint32_t kUpDownActionsB = PWM_ACT_HIGH << PWMnGEN_ACTCMPBU_SHIFT | PWM_ACT_LOW
                                                                                       << PWMnGEN_ACTCMPBD_SHIFT;

bool upDown(std::uint32_t base, std::uint32_t gen) { return reg::read(base + gen + PWMnCTL) & PWMnCTL_MODE; }

}  // namespace

void PWMGenConfigure(std::uint32_t base, std::uint32_t gen, std::uint32_t config) {
    const std::uint32_t ctl = base + gen + PWMnCTL;
    // ENABLE comes from the register, not from config, so reconfiguring neither starts nor stops
    // the generator; other writable bits missing from config are cleared.
    reg::write(ctl, (reg::read(ctl) & PWMnCTL_ENABLE) | (config & PWMnCTL_WRITABLE & ~PWMnCTL_ENABLE));
    const bool centred = config & PWM_GEN_MODE_UP_DOWN;
    reg::write(base + gen + PWMnGENA, centred ? kUpDownActions : kDownActions);
    reg::write(base + gen + PWMnGENB, centred ? kUpDownActionsB : kDownActionsB);
}

void PWMGenPeriodSet(std::uint32_t base, std::uint32_t gen, std::uint32_t period) {
    // A period of 100 gives LOAD 99 counting down, or 50 counting up and down, where an odd period
    // loses one clock.
    const std::uint32_t load = upDown(base, gen) ? period / 2 : period - 1;
    reg::write(base + gen + PWMnLOAD, load & PWMn_COUNTER_M);
}

std::uint32_t PWMGenPeriodGet(std::uint32_t base, std::uint32_t gen) {
    const std::uint32_t load = reg::read(base + gen + PWMnLOAD);
    return upDown(base, gen) ? 2 * load : load + 1;
}

void PWMPulseWidthSet(std::uint32_t base, std::uint32_t pwmOut, std::uint32_t width) {
    const std::uint32_t gen = pwmOut & kGeneratorMask;
    const std::uint32_t load = reg::read(base + gen + PWMnLOAD);
    const bool centred = upDown(base, gen);
    const std::uint32_t period = centred ? 2 * load : load + 1;
    if (width > period) width = period;
    // High from LOAD down to the compare value, or between the two passes of it around LOAD.
    const std::uint32_t high = centred ? width / 2 : width;
    // With a period of 100, a width of 30 gives compare 69 (99 - 30) counting down and 35 (50 -
    // 15) centred. The zero branch keeps a full width of 100 from wrapping below zero when LOAD is
    // 99.
    const std::uint32_t compare = high >= load ? 0 : load - high;
    reg::write(base + gen + ((pwmOut & kOutputB) ? PWMnCMPB : PWMnCMPA), compare);
}

void PWMGenEnable(std::uint32_t base, std::uint32_t gen) { reg::setBits(base + gen + PWMnCTL, PWMnCTL_ENABLE); }

void PWMGenDisable(std::uint32_t base, std::uint32_t gen) { reg::clearBits(base + gen + PWMnCTL, PWMnCTL_ENABLE); }

void PWMOutputState(std::uint32_t base, std::uint32_t outBits, bool enable) {
    if (enable)
        reg::setBits(base + PWMENABLE, outBits & PWM_OUTPUT_BITS);
    else
        reg::clearBits(base + PWMENABLE, outBits & PWM_OUTPUT_BITS);
}

void PWMOutputInvert(std::uint32_t base, std::uint32_t outBits, bool invert) {
    if (invert)
        reg::setBits(base + PWMINVERT, outBits & PWM_OUTPUT_BITS);
    else
        reg::clearBits(base + PWMINVERT, outBits & PWM_OUTPUT_BITS);
}

void PWMGenIntTrigEnable(std::uint32_t base, std::uint32_t gen, std::uint32_t intTrig) {
    // Adds to the events already enabled; those stay on until PWMGenIntTrigDisable names them.
    reg::setBits(base + gen + PWMnINTEN, intTrig & PWMnINTEN_WRITABLE);
}

void PWMGenIntTrigDisable(std::uint32_t base, std::uint32_t gen, std::uint32_t intTrig) {
    reg::clearBits(base + gen + PWMnINTEN, intTrig & PWMnINTEN_WRITABLE);
}
