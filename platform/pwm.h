#pragma once
// PWM calls of the driver library: generators, their period and pulse widths, the outputs'
// enable and invert, and the generators' interrupts and ADC triggers. `base` is PWM0_BASE or
// PWM1_BASE; a generator is named by the offset of its registers, an output by its generator's
// offset plus its number.
#include <cstdint>

#include "board/regs/pwm.h"

inline constexpr std::uint32_t PWM_GEN_0 = PWM_GEN(0);
inline constexpr std::uint32_t PWM_GEN_1 = PWM_GEN(1);
inline constexpr std::uint32_t PWM_GEN_2 = PWM_GEN(2);
inline constexpr std::uint32_t PWM_GEN_3 = PWM_GEN(3);

// Outputs MnPWM0..7 for PWMPulseWidthSet: even outputs are their generator's A, odd ones its B.
inline constexpr std::uint32_t PWM_OUT_0 = PWM_GEN_0 | 0;
inline constexpr std::uint32_t PWM_OUT_1 = PWM_GEN_0 | 1;
inline constexpr std::uint32_t PWM_OUT_2 = PWM_GEN_1 | 2;
inline constexpr std::uint32_t PWM_OUT_3 = PWM_GEN_1 | 3;
inline constexpr std::uint32_t PWM_OUT_4 = PWM_GEN_2 | 4;
inline constexpr std::uint32_t PWM_OUT_5 = PWM_GEN_2 | 5;
inline constexpr std::uint32_t PWM_OUT_6 = PWM_GEN_3 | 6;
inline constexpr std::uint32_t PWM_OUT_7 = PWM_GEN_3 | 7;
// The same outputs as bits, for PWMOutputState and PWMOutputInvert.
inline constexpr std::uint32_t PWM_OUT_0_BIT = 1u << 0;
inline constexpr std::uint32_t PWM_OUT_1_BIT = 1u << 1;
inline constexpr std::uint32_t PWM_OUT_2_BIT = 1u << 2;
inline constexpr std::uint32_t PWM_OUT_3_BIT = 1u << 3;
inline constexpr std::uint32_t PWM_OUT_4_BIT = 1u << 4;
inline constexpr std::uint32_t PWM_OUT_5_BIT = 1u << 5;
inline constexpr std::uint32_t PWM_OUT_6_BIT = 1u << 6;
inline constexpr std::uint32_t PWM_OUT_7_BIT = 1u << 7;

// Generator configurations for PWMGenConfigure, combined by OR: PWMnCTL's bits.
inline constexpr std::uint32_t PWM_GEN_MODE_DOWN = 0;
inline constexpr std::uint32_t PWM_GEN_MODE_UP_DOWN = PWMnCTL_MODE;
inline constexpr std::uint32_t PWM_GEN_MODE_NO_SYNC = 0;  // period and widths from the next 0
inline constexpr std::uint32_t PWM_GEN_MODE_SYNC = PWMnCTL_LOADUPD | PWMnCTL_CMPAUPD | PWMnCTL_CMPBUPD;
inline constexpr std::uint32_t PWM_GEN_MODE_DBG_STOP = 0;
inline constexpr std::uint32_t PWM_GEN_MODE_DBG_RUN = PWMnCTL_DEBUG;
inline constexpr std::uint32_t PWM_GEN_MODE_GEN_NO_SYNC = 0;  // GENA and GENB at once
inline constexpr std::uint32_t PWM_GEN_MODE_GEN_SYNC_LOCAL =
    PWM_UPD_LOCAL << PWMnCTL_GENAUPD_SHIFT | PWM_UPD_LOCAL << PWMnCTL_GENBUPD_SHIFT;
inline constexpr std::uint32_t PWM_GEN_MODE_GEN_SYNC_GLOBAL =
    PWM_UPD_GLOBAL << PWMnCTL_GENAUPD_SHIFT | PWM_UPD_GLOBAL << PWMnCTL_GENBUPD_SHIFT;

// Events for PWMGenIntTrigEnable, combined by OR: PWMnINTEN's interrupt and trigger bits.
inline constexpr std::uint32_t PWM_INT_CNT_ZERO = PWMn_CNTZERO;
inline constexpr std::uint32_t PWM_INT_CNT_LOAD = PWMn_CNTLOAD;
inline constexpr std::uint32_t PWM_INT_CNT_AU = PWMn_CMPAU;
inline constexpr std::uint32_t PWM_INT_CNT_AD = PWMn_CMPAD;
inline constexpr std::uint32_t PWM_INT_CNT_BU = PWMn_CMPBU;
inline constexpr std::uint32_t PWM_INT_CNT_BD = PWMn_CMPBD;
inline constexpr std::uint32_t PWM_TR_CNT_ZERO = PWMn_CNTZERO << PWMnINTEN_TR_SHIFT;
inline constexpr std::uint32_t PWM_TR_CNT_LOAD = PWMn_CNTLOAD << PWMnINTEN_TR_SHIFT;
inline constexpr std::uint32_t PWM_TR_CNT_AU = PWMn_CMPAU << PWMnINTEN_TR_SHIFT;
inline constexpr std::uint32_t PWM_TR_CNT_AD = PWMn_CMPAD << PWMnINTEN_TR_SHIFT;
inline constexpr std::uint32_t PWM_TR_CNT_BU = PWMn_CMPBU << PWMnINTEN_TR_SHIFT;
inline constexpr std::uint32_t PWM_TR_CNT_BD = PWMn_CMPBD << PWMnINTEN_TR_SHIFT;

// Sets the generator's counting mode and update modes (its ENABLE bit kept) and the actions of
// its outputs: counting down, each goes high at LOAD and low at its compare value; counting up
// and down, high at its compare value counting up and low at it counting down.
void PWMGenConfigure(std::uint32_t base, std::uint32_t gen, std::uint32_t config);
// The period in PWM clocks: LOAD is period - 1 counting down, period / 2 counting up and down.
void PWMGenPeriodSet(std::uint32_t base, std::uint32_t gen, std::uint32_t period);
std::uint32_t PWMGenPeriodGet(std::uint32_t base, std::uint32_t gen);
// The time in PWM clocks that the output is high in each period, with the actions
// PWMGenConfigure sets; a width above the period is taken as the period. Counting down, a width
// of 0 puts the compare value at LOAD, where the load's action outranks it: the output stays high,
// so an output meant to be dark is turned off with PWMOutputState instead.
void PWMPulseWidthSet(std::uint32_t base, std::uint32_t pwmOut, std::uint32_t width);
void PWMGenEnable(std::uint32_t base, std::uint32_t gen);
void PWMGenDisable(std::uint32_t base, std::uint32_t gen);
// Passes the outputs in `outBits` to their pins (or holds them low).
void PWMOutputState(std::uint32_t base, std::uint32_t outBits, bool enable);
void PWMOutputInvert(std::uint32_t base, std::uint32_t outBits, bool invert);
// Lets the generator's events in `intTrig` raise its interrupt status or trigger the ADCs.
void PWMGenIntTrigEnable(std::uint32_t base, std::uint32_t gen, std::uint32_t intTrig);
void PWMGenIntTrigDisable(std::uint32_t base, std::uint32_t gen, std::uint32_t intTrig);
