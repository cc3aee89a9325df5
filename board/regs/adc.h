#pragma once
// Analog-to-digital converters ADC0 and ADC1: four sample sequencers each (8, 4, 4 and 1 steps,
// with FIFOs as deep), their triggers, interrupts, hardware averaging and the temperature sensor.
#include <cstdint>

inline constexpr std::uint32_t ADC0_BASE = 0x40038000;
inline constexpr std::uint32_t ADC1_BASE = 0x40039000;

// NVIC interrupt numbers of the sequencers, SS0 to SS3.
inline constexpr std::uint32_t ADC0SS0_IRQ = 14;
inline constexpr std::uint32_t ADC0SS1_IRQ = 15;
inline constexpr std::uint32_t ADC0SS2_IRQ = 16;
inline constexpr std::uint32_t ADC0SS3_IRQ = 17;
inline constexpr std::uint32_t ADC1SS0_IRQ = 48;
inline constexpr std::uint32_t ADC1SS1_IRQ = 49;
inline constexpr std::uint32_t ADC1SS2_IRQ = 50;
inline constexpr std::uint32_t ADC1SS3_IRQ = 51;

inline constexpr std::uint32_t ADCACTSS = 0x000;  // (R/W) active sample sequencer
inline constexpr std::uint32_t ADCRIS   = 0x004;  // (RO) raw interrupt status
inline constexpr std::uint32_t ADCIM    = 0x008;  // (R/W) interrupt mask
inline constexpr std::uint32_t ADCISC   = 0x00C;  // (R/W1C) interrupt status and clear
inline constexpr std::uint32_t ADCOSTAT = 0x010;  // (R/W1C) overflow status
inline constexpr std::uint32_t ADCEMUX  = 0x014;  // (R/W) event multiplexer select
inline constexpr std::uint32_t ADCUSTAT = 0x018;  // (R/W1C) underflow status
inline constexpr std::uint32_t ADCTSSEL = 0x01C;  // (R/W) trigger source select (which PWM module)
inline constexpr std::uint32_t ADCSSPRI = 0x020;  // (R/W) sample sequencer priority
inline constexpr std::uint32_t ADCSPC   = 0x024;  // (R/W) sample phase control
inline constexpr std::uint32_t ADCPSSI  = 0x028;  // (R/W) processor sample sequence initiate
inline constexpr std::uint32_t ADCSAC   = 0x030;  // (R/W) sample averaging control
inline constexpr std::uint32_t ADCDCISC = 0x034;  // (R/W1C) digital comparator interrupt status and clear
inline constexpr std::uint32_t ADCCTL   = 0x038;  // (R/W) control

// Sample sequencer n's registers: ADCSSMUXn at ADC_SS(n) + ADCSSMUX, and so on.
inline constexpr std::uint32_t ADC_SS(unsigned n) { return 0x040 + 0x20 * n; }
inline constexpr std::uint32_t ADCSSMUX   = 0x00;  // (R/W) input multiplexer select, 4 bits a step
inline constexpr std::uint32_t ADCSSCTL   = 0x04;  // (R/W) control, 4 bits a step
inline constexpr std::uint32_t ADCSSFIFO  = 0x08;  // (RO) result FIFO; a read pops it
inline constexpr std::uint32_t ADCSSFSTAT = 0x0C;  // (RO) FIFO status
inline constexpr std::uint32_t ADCSSOP    = 0x10;  // (R/W) operation: digital comparator instead of the FIFO
inline constexpr std::uint32_t ADCSSDC    = 0x14;  // (R/W) digital comparator select

inline constexpr std::uint32_t ADCDCRIC = 0xD00;  // (WO) digital comparator reset initial conditions
inline constexpr std::uint32_t ADCDCCTL(unsigned n) { return 0xE00 + 4 * n; }  // (R/W) digital comparator n control
inline constexpr std::uint32_t ADCDCCMP(unsigned n) { return 0xE40 + 4 * n; }  // (R/W) digital comparator n range
inline constexpr std::uint32_t ADCPP = 0xFC0;                                  // (RO) peripheral properties
inline constexpr std::uint32_t ADCPC = 0xFC4;  // (R/W) peripheral configuration: the sample rate
inline constexpr std::uint32_t ADCCC = 0xFC8;  // (R/W) clock configuration

inline constexpr unsigned ADC_SEQUENCERS          = 4;
inline constexpr unsigned ADC_DIGITAL_COMPARATORS = 8;
inline constexpr unsigned ADC_INPUTS              = 12;  // AIN0..AIN11

// ADCACTSS
inline constexpr std::uint32_t ADCACTSS_ASEN(unsigned n) { return 1u << n; }  // sequencer n enabled
inline constexpr std::uint32_t ADCACTSS_ASEN_ALL = 0xFu;
inline constexpr std::uint32_t ADCACTSS_ADEN_ALL = 0xFu << 8;  // uDMA enable of each sequencer
inline constexpr std::uint32_t ADCACTSS_BUSY     = 1u << 16;   // a sequence is being sampled

// ADCRIS, ADCIM, ADCISC: sequencer n's bit n; the digital comparators' bits.
inline constexpr std::uint32_t ADC_INT_SS(unsigned n) { return 1u << n; }
inline constexpr std::uint32_t ADC_INT_SS_ALL = 0xFu;
inline constexpr std::uint32_t ADCRIS_INRDC   = 1u << 16;  // a digital comparator interrupt is pending
inline constexpr std::uint32_t ADCIM_DCONSS(unsigned n) { return 1u << (16 + n); }  // comparators on SSn's line
inline constexpr std::uint32_t ADCIM_DCONSS_ALL = 0xFu << 16;

// ADCEMUX: four bits a sequencer.
inline constexpr unsigned ADCEMUX_SHIFT(unsigned n) { return 4 * n; }
inline constexpr std::uint32_t ADCEMUX_EM_M      = 0xF;
inline constexpr std::uint32_t ADCEMUX_PROCESSOR = 0x0;  // ADCPSSI
inline constexpr std::uint32_t ADCEMUX_COMP0     = 0x1;  // analog comparator 0
inline constexpr std::uint32_t ADCEMUX_COMP1     = 0x2;  // analog comparator 1
inline constexpr std::uint32_t ADCEMUX_EXTERNAL  = 0x4;  // GPIO pins (GPIOADCCTL)
inline constexpr std::uint32_t ADCEMUX_TIMER     = 0x5;  // a timer whose ADC trigger is enabled
inline constexpr std::uint32_t ADCEMUX_PWM0      = 0x6;  // PWM generator 0 .. 3: 0x6 .. 0x9
inline constexpr std::uint32_t ADCEMUX_ALWAYS    = 0xF;  // sampled over and over
inline constexpr unsigned ADC_PWM_GENERATORS     = 4;

// ADCTSSEL: which PWM module's generator n triggers (0 PWM0, 1 PWM1).
inline constexpr unsigned ADCTSSEL_PS_SHIFT(unsigned generator) { return 4 + 8 * generator; }
inline constexpr std::uint32_t ADCTSSEL_PS_M     = 0x3;
inline constexpr std::uint32_t ADCTSSEL_WRITABLE = 0x30303030;

// ADCSSPRI: two bits a sequencer, 0 the highest priority.
inline constexpr unsigned ADCSSPRI_SHIFT(unsigned n) { return 4 * n; }
inline constexpr std::uint32_t ADCSSPRI_M        = 0x3;
inline constexpr std::uint32_t ADCSSPRI_RESET    = 0x3210;
inline constexpr std::uint32_t ADCSSPRI_WRITABLE = 0x3333;

inline constexpr std::uint32_t ADCSPC_PHASE_M = 0xF;  // sample phase delay, in 22.5 degree steps

// ADCPSSI
inline constexpr std::uint32_t ADCPSSI_SS(unsigned n) { return 1u << n; }  // (WO) start sequencer n
inline constexpr std::uint32_t ADCPSSI_SYNCWAIT = 1u << 27;                // started sequences wait for GSYNC
inline constexpr std::uint32_t ADCPSSI_GSYNC    = 1u << 31;                // (WO) start what waits, in both ADCs

// ADCSAC: 2^AVG samples averaged into each result.
inline constexpr std::uint32_t ADCSAC_AVG_M   = 0x7;
inline constexpr std::uint32_t ADCSAC_AVG_MAX = 0x6;  // 64 samples; 7 is reserved

// ADCCTL
inline constexpr std::uint32_t ADCCTL_VREF   = 1u << 0;
inline constexpr std::uint32_t ADCCTL_DITHER = 1u << 6;

// ADCSSCTLn: four bits a step.
inline constexpr unsigned ADCSSCTL_SHIFT(unsigned step) { return 4 * step; }
inline constexpr std::uint32_t ADCSSCTL_D      = 1u << 0;  // differential
inline constexpr std::uint32_t ADCSSCTL_END    = 1u << 1;  // the sequence's last step
inline constexpr std::uint32_t ADCSSCTL_IE     = 1u << 2;  // interrupt at the end of this step
inline constexpr std::uint32_t ADCSSCTL_TS     = 1u << 3;  // the temperature sensor instead of the input
inline constexpr std::uint32_t ADCSSCTL3_RESET = ADCSSCTL_END;

// ADCSSMUXn: four bits a step.
inline constexpr unsigned ADCSSMUX_SHIFT(unsigned step) { return 4 * step; }
inline constexpr std::uint32_t ADCSSMUX_M = 0xF;

inline constexpr std::uint32_t ADCSSFIFO_DATA = 0xFFF;  // a 12-bit result

// ADCSSFSTATn
inline constexpr unsigned ADCSSFSTAT_TPTR_SHIFT = 0;  // the next entry to read
inline constexpr unsigned ADCSSFSTAT_HPTR_SHIFT = 4;  // the next entry to write
inline constexpr std::uint32_t ADCSSFSTAT_EMPTY = 1u << 8;
inline constexpr std::uint32_t ADCSSFSTAT_FULL  = 1u << 12;

inline constexpr std::uint32_t ADCDCRIC_WRITABLE = 0x00FF00FF;  // DCTRIG7..0, DCINT7..0
inline constexpr std::uint32_t ADCDCCTL_WRITABLE = 0x1F1F;      // CTE, CTC, CTM; CIE, CIC, CIM
inline constexpr std::uint32_t ADCDCCMP_WRITABLE = 0x0FFF0FFF;  // COMP1, COMP0

// ADCPP: 1 Msps, 12 inputs, 8 digital comparators, SAR, 12-bit resolution, temperature sensor.
inline constexpr std::uint32_t ADCPP_RESET = 0x00B020C7;

// ADCPC: the sample rate.
inline constexpr std::uint32_t ADCPC_SR_M    = 0xF;
inline constexpr std::uint32_t ADCPC_SR_125K = 0x1;
inline constexpr std::uint32_t ADCPC_SR_250K = 0x3;
inline constexpr std::uint32_t ADCPC_SR_500K = 0x5;
inline constexpr std::uint32_t ADCPC_SR_1M   = 0x7;
inline constexpr std::uint32_t ADCCC_CS_M    = 0xF;  // 0 the PLL's 16 MHz or PIOSC, 1 PIOSC, 2 MOSC

// The converter's scale and its temperature sensor.
inline constexpr std::uint32_t ADC_FULL_SCALE = 4096;
