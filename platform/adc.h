#pragma once
// ADC calls of the driver library: sample sequencers, their steps, triggers, interrupts and
// results, and hardware averaging. `base` is ADC0_BASE or ADC1_BASE, `sequenceNum` 0 to 3.
#include <cstdint>

#include "board/regs/adc.h"

// Triggers for ADCSequenceConfigure: ADCEMUX's codes; a PWM generator of PWM1 with
// ADC_TRIGGER_PWM_MOD1 added (ADCTSSEL), PWM0's otherwise.
inline constexpr std::uint32_t ADC_TRIGGER_PROCESSOR = ADCEMUX_PROCESSOR;
inline constexpr std::uint32_t ADC_TRIGGER_COMP0 = ADCEMUX_COMP0;
inline constexpr std::uint32_t ADC_TRIGGER_COMP1 = ADCEMUX_COMP1;
inline constexpr std::uint32_t ADC_TRIGGER_EXTERNAL = ADCEMUX_EXTERNAL;
inline constexpr std::uint32_t ADC_TRIGGER_TIMER = ADCEMUX_TIMER;
inline constexpr std::uint32_t ADC_TRIGGER_PWM0 = ADCEMUX_PWM0;
inline constexpr std::uint32_t ADC_TRIGGER_PWM1 = ADCEMUX_PWM0 + 1;
inline constexpr std::uint32_t ADC_TRIGGER_PWM2 = ADCEMUX_PWM0 + 2;
inline constexpr std::uint32_t ADC_TRIGGER_PWM3 = ADCEMUX_PWM0 + 3;
inline constexpr std::uint32_t ADC_TRIGGER_ALWAYS = ADCEMUX_ALWAYS;
inline constexpr std::uint32_t ADC_TRIGGER_PWM_MOD1 = 0x10;

// Flags for ADCProcessorTrigger, added to the sequence number: start it only at the next GSYNC,
// or give the GSYNC that starts every waiting sequence of both ADCs.
inline constexpr std::uint32_t ADC_TRIGGER_WAIT = ADCPSSI_SYNCWAIT;
inline constexpr std::uint32_t ADC_TRIGGER_SIGNAL = ADCPSSI_GSYNC;

// Step configurations for ADCSequenceStepConfigure, combined by OR: the input in bits 3:0 and
// ADCSSCTL's four bits of the step (D, END, IE, TS) in bits 7:4.
inline constexpr std::uint32_t ADC_CTL_CH0 = 0;
inline constexpr std::uint32_t ADC_CTL_CH1 = 1;
inline constexpr std::uint32_t ADC_CTL_CH2 = 2;
inline constexpr std::uint32_t ADC_CTL_CH3 = 3;
inline constexpr std::uint32_t ADC_CTL_CH4 = 4;
inline constexpr std::uint32_t ADC_CTL_CH5 = 5;
inline constexpr std::uint32_t ADC_CTL_CH6 = 6;
inline constexpr std::uint32_t ADC_CTL_CH7 = 7;
inline constexpr std::uint32_t ADC_CTL_CH8 = 8;
inline constexpr std::uint32_t ADC_CTL_CH9 = 9;
inline constexpr std::uint32_t ADC_CTL_CH10 = 10;
inline constexpr std::uint32_t ADC_CTL_CH11 = 11;
inline constexpr unsigned ADC_CTL_SHIFT = 4;
inline constexpr std::uint32_t ADC_CTL_D = ADCSSCTL_D << ADC_CTL_SHIFT;
inline constexpr std::uint32_t ADC_CTL_END = ADCSSCTL_END << ADC_CTL_SHIFT;
inline constexpr std::uint32_t ADC_CTL_IE = ADCSSCTL_IE << ADC_CTL_SHIFT;
inline constexpr std::uint32_t ADC_CTL_TS = ADCSSCTL_TS << ADC_CTL_SHIFT;

// Sets the sequence's trigger and its priority (0 the highest, 3 the lowest). Disable the
// sequence first: the datasheet has it set up only while ASEN is clear.
void ADCSequenceConfigure(std::uint32_t base, std::uint32_t sequenceNum, std::uint32_t trigger, std::uint32_t priority);
// Sets step `step` of the sequence: its input, and whether it is differential, the last of the
// sequence, interrupts, or samples the temperature sensor.
void ADCSequenceStepConfigure(std::uint32_t base, std::uint32_t sequenceNum, std::uint32_t step, std::uint32_t config);
void ADCSequenceEnable(std::uint32_t base, std::uint32_t sequenceNum);
void ADCSequenceDisable(std::uint32_t base, std::uint32_t sequenceNum);
// Starts the sequence (set to the processor trigger); with ADC_TRIGGER_WAIT added it waits for a
// GSYNC, and ADC_TRIGGER_SIGNAL gives one.
void ADCProcessorTrigger(std::uint32_t base, std::uint32_t sequenceNum);
// The sequence's interrupt status: raw (ADCRIS) or as ADCIM masks it (ADCISC); 0 when clear.
std::uint32_t ADCIntStatus(std::uint32_t base, std::uint32_t sequenceNum, bool masked);
void ADCIntClear(std::uint32_t base, std::uint32_t sequenceNum);
// Clears any interrupt the sequence already raised, then lets it reach the interrupt controller.
void ADCIntEnable(std::uint32_t base, std::uint32_t sequenceNum);
void ADCIntDisable(std::uint32_t base, std::uint32_t sequenceNum);
// Reads every result the sequence's FIFO holds into buffer, which has room for the sequence's
// steps (8, 4, 4 or 1); returns how many.
std::int32_t ADCSequenceDataGet(std::uint32_t base, std::uint32_t sequenceNum, std::uint32_t* buffer);
// Averages `factor` samples into every result: 1 (none), 2, 4, 8, 16, 32 or 64; other values
// take the next lower power of two.
void ADCHardwareOversampleConfigure(std::uint32_t base, std::uint32_t factor);
