#pragma once
// GPIO calls of the driver library: pin multiplexing, handing pins to the UART, an SSI, the
// ADCs and the PWM modules, and pins as outputs.
#include <cstdint>

inline constexpr std::uint8_t GPIO_PIN_0 = 0x01;
inline constexpr std::uint8_t GPIO_PIN_1 = 0x02;
inline constexpr std::uint8_t GPIO_PIN_2 = 0x04;
inline constexpr std::uint8_t GPIO_PIN_3 = 0x08;
inline constexpr std::uint8_t GPIO_PIN_4 = 0x10;
inline constexpr std::uint8_t GPIO_PIN_5 = 0x20;
inline constexpr std::uint8_t GPIO_PIN_6 = 0x40;
inline constexpr std::uint8_t GPIO_PIN_7 = 0x80;

// Pin configurations: bits 23:16 the port (0 = A ... 5 = F), bits 15:8 the pin's shift in
// GPIOPCTL (four times the pin number), bits 3:0 the function to select there.
inline constexpr std::uint32_t GPIO_PA0_U0RX = 0x00000001;
inline constexpr std::uint32_t GPIO_PA1_U0TX = 0x00000401;
inline constexpr std::uint32_t GPIO_PD0_I2C3SCL = 0x00030003;
inline constexpr std::uint32_t GPIO_PD1_I2C3SDA = 0x00030403;
inline constexpr std::uint32_t GPIO_PA2_SSI0CLK = 0x00000802;
inline constexpr std::uint32_t GPIO_PA3_SSI0FSS = 0x00000C02;
inline constexpr std::uint32_t GPIO_PA4_SSI0RX = 0x00001002;
inline constexpr std::uint32_t GPIO_PA5_SSI0TX = 0x00001402;
inline constexpr std::uint32_t GPIO_PB4_SSI2CLK = 0x00011002;
inline constexpr std::uint32_t GPIO_PB5_SSI2FSS = 0x00011402;
inline constexpr std::uint32_t GPIO_PB6_SSI2RX = 0x00011802;
inline constexpr std::uint32_t GPIO_PB7_SSI2TX = 0x00011C02;
inline constexpr std::uint32_t GPIO_PD0_SSI3CLK = 0x00030001;
inline constexpr std::uint32_t GPIO_PD1_SSI3FSS = 0x00030401;
inline constexpr std::uint32_t GPIO_PD2_SSI3RX = 0x00030801;
inline constexpr std::uint32_t GPIO_PD3_SSI3TX = 0x00030C01;
inline constexpr std::uint32_t GPIO_PD0_SSI1CLK = 0x00030002;
inline constexpr std::uint32_t GPIO_PD1_SSI1FSS = 0x00030402;
inline constexpr std::uint32_t GPIO_PD2_SSI1RX = 0x00030802;
inline constexpr std::uint32_t GPIO_PD3_SSI1TX = 0x00030C02;
inline constexpr std::uint32_t GPIO_PF0_SSI1RX = 0x00050002;
inline constexpr std::uint32_t GPIO_PF1_SSI1TX = 0x00050402;
inline constexpr std::uint32_t GPIO_PF2_SSI1CLK = 0x00050802;
inline constexpr std::uint32_t GPIO_PF3_SSI1FSS = 0x00050C02;
// The PWM outputs: function 4 for PWM0's, 5 for PWM1's.
inline constexpr std::uint32_t GPIO_PB6_M0PWM0 = 0x00011804;
inline constexpr std::uint32_t GPIO_PB7_M0PWM1 = 0x00011C04;
inline constexpr std::uint32_t GPIO_PB4_M0PWM2 = 0x00011004;
inline constexpr std::uint32_t GPIO_PB5_M0PWM3 = 0x00011404;
inline constexpr std::uint32_t GPIO_PE4_M0PWM4 = 0x00041004;
inline constexpr std::uint32_t GPIO_PE5_M0PWM5 = 0x00041404;
inline constexpr std::uint32_t GPIO_PC4_M0PWM6 = 0x00021004;
inline constexpr std::uint32_t GPIO_PD0_M0PWM6 = 0x00030004;
inline constexpr std::uint32_t GPIO_PC5_M0PWM7 = 0x00021404;
inline constexpr std::uint32_t GPIO_PD1_M0PWM7 = 0x00030404;
inline constexpr std::uint32_t GPIO_PD0_M1PWM0 = 0x00030005;
inline constexpr std::uint32_t GPIO_PD1_M1PWM1 = 0x00030405;
inline constexpr std::uint32_t GPIO_PA6_M1PWM2 = 0x00001805;
inline constexpr std::uint32_t GPIO_PE4_M1PWM2 = 0x00041005;
inline constexpr std::uint32_t GPIO_PA7_M1PWM3 = 0x00001C05;
inline constexpr std::uint32_t GPIO_PE5_M1PWM3 = 0x00041405;
inline constexpr std::uint32_t GPIO_PF0_M1PWM4 = 0x00050005;
inline constexpr std::uint32_t GPIO_PF1_M1PWM5 = 0x00050405;
inline constexpr std::uint32_t GPIO_PF2_M1PWM6 = 0x00050805;
inline constexpr std::uint32_t GPIO_PF3_M1PWM7 = 0x00050C05;

// Selects the configuration's function in its pin's GPIOPCTL field, leaving the other pins' fields.
void GPIOPinConfigure(std::uint32_t pinConfig);

// Hands the pins of the port at base to their alternate function, the UART: digital, no pulls,
// no open drain, not analogue. The function itself is chosen by GPIOPinConfigure.
void GPIOPinTypeUART(std::uint32_t base, std::uint8_t pins);

// The same for an SSI's pins.
void GPIOPinTypeSSI(std::uint32_t base, std::uint8_t pins);

// Makes the pins of the port at base plain GPIO outputs: digital, driven push-pull, no pulls.
void GPIOPinTypeGPIOOutput(std::uint32_t base, std::uint8_t pins);

// Sets the pins among `pins` to the matching bits of value, leaving the port's other pins.
void GPIOPinWrite(std::uint32_t base, std::uint8_t pins, std::uint8_t value);

// Hands the pins to the ADCs as analog inputs: inputs, no pulls, not digital, the alternate
// function and analog mode selected, as the datasheet sets an AINn pin up.
void GPIOPinTypeADC(std::uint32_t base, std::uint8_t pins);

// Hands the pins to their alternate function, a PWM output: digital, no pulls, no open drain,
// not analogue. The output itself is chosen by GPIOPinConfigure.
void GPIOPinTypePWM(std::uint32_t base, std::uint8_t pins);
