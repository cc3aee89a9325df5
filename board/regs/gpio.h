#pragma once
// General-purpose I/O ports A-F (APB aperture).
#include <cstdint>

inline constexpr std::uint32_t GPIO_PORTA_BASE = 0x40004000;
inline constexpr std::uint32_t GPIO_PORTB_BASE = 0x40005000;
inline constexpr std::uint32_t GPIO_PORTC_BASE = 0x40006000;
inline constexpr std::uint32_t GPIO_PORTD_BASE = 0x40007000;
inline constexpr std::uint32_t GPIO_PORTE_BASE = 0x40024000;
inline constexpr std::uint32_t GPIO_PORTF_BASE = 0x40025000;

// NVIC interrupt numbers of the ports.
inline constexpr std::uint32_t GPIO_PORTA_IRQ = 0;
inline constexpr std::uint32_t GPIO_PORTB_IRQ = 1;
inline constexpr std::uint32_t GPIO_PORTC_IRQ = 2;
inline constexpr std::uint32_t GPIO_PORTD_IRQ = 3;
inline constexpr std::uint32_t GPIO_PORTE_IRQ = 4;
inline constexpr std::uint32_t GPIO_PORTF_IRQ = 30;

inline constexpr std::uint32_t GPIODATA      = 0x000;  // (R/W) data; address bits 9:2 mask the pins touched
inline constexpr std::uint32_t GPIODATA_ALL  = 0x3FC;  // data alias that touches all eight pins
inline constexpr std::uint32_t GPIODIR       = 0x400;  // (R/W) direction, 1 = output
inline constexpr std::uint32_t GPIOIS        = 0x404;  // (R/W) interrupt sense, 1 = level
inline constexpr std::uint32_t GPIOIBE       = 0x408;  // (R/W) interrupt on both edges
inline constexpr std::uint32_t GPIOIEV       = 0x40C;  // (R/W) interrupt event, 1 = rising edge or high level
inline constexpr std::uint32_t GPIOIM        = 0x410;  // (R/W) interrupt mask, 1 = sent to the controller
inline constexpr std::uint32_t GPIORIS       = 0x414;  // (RO) raw interrupt status
inline constexpr std::uint32_t GPIOMIS       = 0x418;  // (RO) masked interrupt status
inline constexpr std::uint32_t GPIOICR       = 0x41C;  // (W1C) interrupt clear
inline constexpr std::uint32_t GPIOAFSEL     = 0x420;  // (R/W) alternate function select
inline constexpr std::uint32_t GPIODR2R      = 0x500;  // (R/W) 2-mA drive select
inline constexpr std::uint32_t GPIODR4R      = 0x504;  // (R/W) 4-mA drive select
inline constexpr std::uint32_t GPIODR8R      = 0x508;  // (R/W) 8-mA drive select
inline constexpr std::uint32_t GPIOODR       = 0x50C;  // (R/W) open drain select
inline constexpr std::uint32_t GPIOPUR       = 0x510;  // (R/W) pull-up select
inline constexpr std::uint32_t GPIOPDR       = 0x514;  // (R/W) pull-down select
inline constexpr std::uint32_t GPIOSLR       = 0x518;  // (R/W) slew rate control select
inline constexpr std::uint32_t GPIODEN       = 0x51C;  // (R/W) digital enable
inline constexpr std::uint32_t GPIOLOCK      = 0x520;  // (R/W) lock; reads 1 while GPIOCR is locked
inline constexpr std::uint32_t GPIOCR        = 0x524;  // (R/W while unlocked) commit
inline constexpr std::uint32_t GPIOAMSEL     = 0x528;  // (R/W) analog mode select
inline constexpr std::uint32_t GPIOPCTL      = 0x52C;  // (R/W) port control, four bits a pin
inline constexpr std::uint32_t GPIOADCCTL    = 0x530;  // (R/W) pins that trigger the ADC
inline constexpr std::uint32_t GPIODMACTL    = 0x534;  // (R/W) pins that trigger the uDMA
inline constexpr std::uint32_t GPIOPERIPHID4 = 0xFD0;  // (RO) peripheral identification 4-7, then 0-3
inline constexpr std::uint32_t GPIOPERIPHID5 = 0xFD4;
inline constexpr std::uint32_t GPIOPERIPHID6 = 0xFD8;
inline constexpr std::uint32_t GPIOPERIPHID7 = 0xFDC;
inline constexpr std::uint32_t GPIOPERIPHID0 = 0xFE0;
inline constexpr std::uint32_t GPIOPERIPHID1 = 0xFE4;
inline constexpr std::uint32_t GPIOPERIPHID2 = 0xFE8;
inline constexpr std::uint32_t GPIOPERIPHID3 = 0xFEC;
inline constexpr std::uint32_t GPIOPCELLID0  = 0xFF0;  // (RO) PrimeCell identification 0-3
inline constexpr std::uint32_t GPIOPCELLID1  = 0xFF4;
inline constexpr std::uint32_t GPIOPCELLID2  = 0xFF8;
inline constexpr std::uint32_t GPIOPCELLID3  = 0xFFC;

// Reset values that are not 0.
inline constexpr std::uint32_t GPIODR2R_RESET      = 0xFF;
inline constexpr std::uint32_t GPIOLOCK_LOCKED     = 0x1;
inline constexpr std::uint32_t GPIOPERIPHID0_RESET = 0x61;
inline constexpr std::uint32_t GPIOPERIPHID2_RESET = 0x18;
inline constexpr std::uint32_t GPIOPERIPHID3_RESET = 0x01;
inline constexpr std::uint32_t GPIOPCELLID0_RESET  = 0x0D;
inline constexpr std::uint32_t GPIOPCELLID1_RESET  = 0xF0;
inline constexpr std::uint32_t GPIOPCELLID2_RESET  = 0x05;
inline constexpr std::uint32_t GPIOPCELLID3_RESET  = 0xB1;

inline constexpr std::uint32_t GPIO_LOCK_KEY = 0x4C4F434B;  // "LOCK": unlocks GPIOCR

// Offset of the GPIODATA alias that touches exactly the pins in mask.
inline constexpr std::uint32_t GPIODATA_MASKED(std::uint32_t mask) { return GPIODATA + (mask << 2); }

// GPIOPCTL field of one pin.
inline constexpr std::uint32_t GPIOPCTL_PMC(unsigned pin, std::uint32_t function) { return function << (4 * pin); }
inline constexpr std::uint32_t GPIOPCTL_PMC_M = 0xF;  // one pin's field, before the shift
// Function of one pin in a GPIOPCTL value.
inline constexpr std::uint32_t GPIOPCTL_FUNCTION(std::uint32_t pctl, unsigned pin) {
    return (pctl >> (4 * pin)) & GPIOPCTL_PMC_M;
}

// GPIOPCTL function codes (the PMC field value) of the alternate functions of the board's pins.
inline constexpr std::uint32_t GPIOPCTL_PA0_U0RX    = 1;
inline constexpr std::uint32_t GPIOPCTL_PA1_U0TX    = 1;
inline constexpr std::uint32_t GPIOPCTL_PA2_SSI0CLK = 2;
inline constexpr std::uint32_t GPIOPCTL_PA3_SSI0FSS = 2;
inline constexpr std::uint32_t GPIOPCTL_PA4_SSI0RX  = 2;
inline constexpr std::uint32_t GPIOPCTL_PA5_SSI0TX  = 2;
inline constexpr std::uint32_t GPIOPCTL_PB4_SSI2CLK = 2;
inline constexpr std::uint32_t GPIOPCTL_PB5_SSI2FSS = 2;
inline constexpr std::uint32_t GPIOPCTL_PB6_SSI2RX  = 2;
inline constexpr std::uint32_t GPIOPCTL_PB7_SSI2TX  = 2;
inline constexpr std::uint32_t GPIOPCTL_PD0_SSI3CLK = 1;
inline constexpr std::uint32_t GPIOPCTL_PD1_SSI3FSS = 1;
inline constexpr std::uint32_t GPIOPCTL_PD2_SSI3RX  = 1;
inline constexpr std::uint32_t GPIOPCTL_PD3_SSI3TX  = 1;
inline constexpr std::uint32_t GPIOPCTL_PD0_SSI1CLK = 2;
inline constexpr std::uint32_t GPIOPCTL_PD1_SSI1FSS = 2;
inline constexpr std::uint32_t GPIOPCTL_PD2_SSI1RX  = 2;
inline constexpr std::uint32_t GPIOPCTL_PD3_SSI1TX  = 2;
inline constexpr std::uint32_t GPIOPCTL_PF0_SSI1RX  = 2;
inline constexpr std::uint32_t GPIOPCTL_PF1_SSI1TX  = 2;
inline constexpr std::uint32_t GPIOPCTL_PF2_SSI1CLK = 2;
inline constexpr std::uint32_t GPIOPCTL_PF3_SSI1FSS = 2;
inline constexpr std::uint32_t GPIOPCTL_PB2_I2C0SCL = 3;
inline constexpr std::uint32_t GPIOPCTL_PB3_I2C0SDA = 3;
inline constexpr std::uint32_t GPIOPCTL_PC0_TCK     = 1;
inline constexpr std::uint32_t GPIOPCTL_PC1_TMS     = 1;
inline constexpr std::uint32_t GPIOPCTL_PC2_TDI     = 1;
inline constexpr std::uint32_t GPIOPCTL_PC3_TDO     = 1;
inline constexpr std::uint32_t GPIOPCTL_PD0_I2C3SCL = 3;
inline constexpr std::uint32_t GPIOPCTL_PD1_I2C3SDA = 3;
// The PWM modules' outputs: every MnPWMk pin takes one code for PWM0 and another for PWM1.
inline constexpr std::uint32_t GPIOPCTL_M0PWM = 4;
inline constexpr std::uint32_t GPIOPCTL_M1PWM = 5;

// The serial modules' pins: UART1-UART7 (UART1 on either of two pin pairs, with its flow-control
// lines), I2C0-I2C2.
inline constexpr std::uint32_t GPIOPCTL_PB0_U1RX    = 1;
inline constexpr std::uint32_t GPIOPCTL_PB1_U1TX    = 1;
inline constexpr std::uint32_t GPIOPCTL_PC4_U1RX    = 2;
inline constexpr std::uint32_t GPIOPCTL_PC5_U1TX    = 2;
inline constexpr std::uint32_t GPIOPCTL_PC4_U1RTS   = 8;
inline constexpr std::uint32_t GPIOPCTL_PC5_U1CTS   = 8;
inline constexpr std::uint32_t GPIOPCTL_PF0_U1RTS   = 1;
inline constexpr std::uint32_t GPIOPCTL_PF1_U1CTS   = 1;
inline constexpr std::uint32_t GPIOPCTL_PD6_U2RX    = 1;
inline constexpr std::uint32_t GPIOPCTL_PD7_U2TX    = 1;
inline constexpr std::uint32_t GPIOPCTL_PC6_U3RX    = 1;
inline constexpr std::uint32_t GPIOPCTL_PC7_U3TX    = 1;
inline constexpr std::uint32_t GPIOPCTL_PC4_U4RX    = 1;
inline constexpr std::uint32_t GPIOPCTL_PC5_U4TX    = 1;
inline constexpr std::uint32_t GPIOPCTL_PE4_U5RX    = 1;
inline constexpr std::uint32_t GPIOPCTL_PE5_U5TX    = 1;
inline constexpr std::uint32_t GPIOPCTL_PD4_U6RX    = 1;
inline constexpr std::uint32_t GPIOPCTL_PD5_U6TX    = 1;
inline constexpr std::uint32_t GPIOPCTL_PE0_U7RX    = 1;
inline constexpr std::uint32_t GPIOPCTL_PE1_U7TX    = 1;
inline constexpr std::uint32_t GPIOPCTL_PA6_I2C1SCL = 3;
inline constexpr std::uint32_t GPIOPCTL_PA7_I2C1SDA = 3;
inline constexpr std::uint32_t GPIOPCTL_PE4_I2C2SCL = 3;
inline constexpr std::uint32_t GPIOPCTL_PE5_I2C2SDA = 3;

// Bit of pin n (Pn) in GPIODATA, GPIODIR, GPIODEN, GPIOPUR, GPIOCR and the other per-pin registers.
inline constexpr std::uint32_t GPIO_PIN(unsigned n) { return 1u << n; }
inline constexpr std::uint32_t GPIO_ALL_PINS = 0xFF;
