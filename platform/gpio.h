#pragma once
// GPIO calls of the driver library: pin multiplexing, pin types (GPIO input or output, or handed
// to a UART, an SSI, an I2C module, the ADCs, the PWM modules or a timer), pad configuration and
// pin access.
#include <cstdint>

inline constexpr std::uint8_t GPIO_PIN_0 = 0x01;
inline constexpr std::uint8_t GPIO_PIN_1 = 0x02;
inline constexpr std::uint8_t GPIO_PIN_2 = 0x04;
inline constexpr std::uint8_t GPIO_PIN_3 = 0x08;
inline constexpr std::uint8_t GPIO_PIN_4 = 0x10;
inline constexpr std::uint8_t GPIO_PIN_5 = 0x20;
inline constexpr std::uint8_t GPIO_PIN_6 = 0x40;
inline constexpr std::uint8_t GPIO_PIN_7 = 0x80;

// GPIOPadConfigSet's drive strengths (the register that selects each) and pin types.
inline constexpr std::uint32_t GPIO_STRENGTH_2MA = 0x1;
inline constexpr std::uint32_t GPIO_STRENGTH_4MA = 0x2;
inline constexpr std::uint32_t GPIO_STRENGTH_8MA = 0x4;
inline constexpr std::uint32_t GPIO_STRENGTH_8MA_SC = 0xC;    // 8 mA with slew-rate control
inline constexpr std::uint32_t GPIO_PIN_TYPE_STD = 0x08;      // push-pull
inline constexpr std::uint32_t GPIO_PIN_TYPE_STD_WPU = 0x0A;  // push-pull, weak pull-up
inline constexpr std::uint32_t GPIO_PIN_TYPE_STD_WPD = 0x0C;  // push-pull, weak pull-down
inline constexpr std::uint32_t GPIO_PIN_TYPE_OD = 0x09;       // open drain
inline constexpr std::uint32_t GPIO_PIN_TYPE_ANALOG = 0x00;   // analog: digital function off

// Pin configurations: bits 23:16 the port (0 = A ... 5 = F), bits 15:8 the pin's shift in
// GPIOPCTL (four times the pin number), bits 3:0 the function to select there.
inline constexpr std::uint32_t GPIO_PA0_U0RX = 0x00000001;
inline constexpr std::uint32_t GPIO_PA1_U0TX = 0x00000401;
inline constexpr std::uint32_t GPIO_PD0_I2C3SCL = 0x00030003;
inline constexpr std::uint32_t GPIO_PD1_I2C3SDA = 0x00030403;
inline constexpr std::uint32_t GPIO_PB0_U1RX = 0x00010001;
inline constexpr std::uint32_t GPIO_PB1_U1TX = 0x00010401;
inline constexpr std::uint32_t GPIO_PC4_U1RX = 0x00021002;
inline constexpr std::uint32_t GPIO_PC5_U1TX = 0x00021402;
inline constexpr std::uint32_t GPIO_PC4_U1RTS = 0x00021008;
inline constexpr std::uint32_t GPIO_PC5_U1CTS = 0x00021408;
inline constexpr std::uint32_t GPIO_PF0_U1RTS = 0x00050001;
inline constexpr std::uint32_t GPIO_PF1_U1CTS = 0x00050401;
inline constexpr std::uint32_t GPIO_PD6_U2RX = 0x00031801;
inline constexpr std::uint32_t GPIO_PD7_U2TX = 0x00031C01;
inline constexpr std::uint32_t GPIO_PC6_U3RX = 0x00021801;
inline constexpr std::uint32_t GPIO_PC7_U3TX = 0x00021C01;
inline constexpr std::uint32_t GPIO_PC4_U4RX = 0x00021001;
inline constexpr std::uint32_t GPIO_PC5_U4TX = 0x00021401;
inline constexpr std::uint32_t GPIO_PE4_U5RX = 0x00041001;
inline constexpr std::uint32_t GPIO_PE5_U5TX = 0x00041401;
inline constexpr std::uint32_t GPIO_PD4_U6RX = 0x00031001;
inline constexpr std::uint32_t GPIO_PD5_U6TX = 0x00031401;
inline constexpr std::uint32_t GPIO_PE0_U7RX = 0x00040001;
inline constexpr std::uint32_t GPIO_PE1_U7TX = 0x00040401;
inline constexpr std::uint32_t GPIO_PB2_I2C0SCL = 0x00010803;
inline constexpr std::uint32_t GPIO_PB3_I2C0SDA = 0x00010C03;
inline constexpr std::uint32_t GPIO_PA6_I2C1SCL = 0x00001803;
inline constexpr std::uint32_t GPIO_PA7_I2C1SDA = 0x00001C03;
inline constexpr std::uint32_t GPIO_PE4_I2C2SCL = 0x00041003;
inline constexpr std::uint32_t GPIO_PE5_I2C2SDA = 0x00041403;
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
// The timers' CCP pins, function 7.
inline constexpr std::uint32_t GPIO_PB0_T2CCP0 = 0x00010007;
inline constexpr std::uint32_t GPIO_PB1_T2CCP1 = 0x00010407;
inline constexpr std::uint32_t GPIO_PB2_T3CCP0 = 0x00010807;
inline constexpr std::uint32_t GPIO_PB3_T3CCP1 = 0x00010C07;
inline constexpr std::uint32_t GPIO_PB4_T1CCP0 = 0x00011007;
inline constexpr std::uint32_t GPIO_PB5_T1CCP1 = 0x00011407;
inline constexpr std::uint32_t GPIO_PB6_T0CCP0 = 0x00011807;
inline constexpr std::uint32_t GPIO_PB7_T0CCP1 = 0x00011C07;
inline constexpr std::uint32_t GPIO_PC0_T4CCP0 = 0x00020007;
inline constexpr std::uint32_t GPIO_PC1_T4CCP1 = 0x00020407;
inline constexpr std::uint32_t GPIO_PC2_T5CCP0 = 0x00020807;
inline constexpr std::uint32_t GPIO_PC3_T5CCP1 = 0x00020C07;
inline constexpr std::uint32_t GPIO_PC4_WT0CCP0 = 0x00021007;
inline constexpr std::uint32_t GPIO_PC5_WT0CCP1 = 0x00021407;
inline constexpr std::uint32_t GPIO_PC6_WT1CCP0 = 0x00021807;
inline constexpr std::uint32_t GPIO_PC7_WT1CCP1 = 0x00021C07;
inline constexpr std::uint32_t GPIO_PD0_WT2CCP0 = 0x00030007;
inline constexpr std::uint32_t GPIO_PD1_WT2CCP1 = 0x00030407;
inline constexpr std::uint32_t GPIO_PD2_WT3CCP0 = 0x00030807;
inline constexpr std::uint32_t GPIO_PD3_WT3CCP1 = 0x00030C07;
inline constexpr std::uint32_t GPIO_PD4_WT4CCP0 = 0x00031007;
inline constexpr std::uint32_t GPIO_PD5_WT4CCP1 = 0x00031407;
inline constexpr std::uint32_t GPIO_PD6_WT5CCP0 = 0x00031807;
inline constexpr std::uint32_t GPIO_PD7_WT5CCP1 = 0x00031C07;
inline constexpr std::uint32_t GPIO_PF0_T0CCP0 = 0x00050007;
inline constexpr std::uint32_t GPIO_PF1_T0CCP1 = 0x00050407;
inline constexpr std::uint32_t GPIO_PF2_T1CCP0 = 0x00050807;
inline constexpr std::uint32_t GPIO_PF3_T1CCP1 = 0x00050C07;
inline constexpr std::uint32_t GPIO_PF4_T2CCP0 = 0x00051007;

// Selects the configuration's function in its pin's GPIOPCTL field, leaving the other pins' fields.
void GPIOPinConfigure(std::uint32_t pinConfig);

// Hands the pins of the port at base to their alternate function, the UART: digital, no pulls,
// no open drain, not analogue. The function itself is chosen by GPIOPinConfigure.
void GPIOPinTypeUART(std::uint32_t base, std::uint8_t pins);

// The same for an I2C module's data line (open drain, so that the module only pulls it low) and
// its clock line (driven). Neither has a pull-up: the bus has its own resistors.
void GPIOPinTypeI2C(std::uint32_t base, std::uint8_t pins);
void GPIOPinTypeI2CSCL(std::uint32_t base, std::uint8_t pins);

// The same as a UART's for an SSI's pins.
void GPIOPinTypeSSI(std::uint32_t base, std::uint8_t pins);

// Hands the pins to the ADCs as analog inputs: inputs, no pulls, not digital, the alternate
// function and analog mode selected, as the datasheet sets an AINn pin up.
void GPIOPinTypeADC(std::uint32_t base, std::uint8_t pins);

// Hands the pins to their alternate function, a PWM output: digital, no pulls, no open drain,
// not analogue. The output itself is chosen by GPIOPinConfigure.
void GPIOPinTypePWM(std::uint32_t base, std::uint8_t pins);

// The pins as GPIO outputs, or inputs, with the push-pull pad at 2 mA (inputs without pulls).
void GPIOPinTypeGPIOOutput(std::uint32_t base, std::uint8_t pins);
void GPIOPinTypeGPIOInput(std::uint32_t base, std::uint8_t pins);
// Hands the pins to their alternate function, a timer's CCP, with the push-pull pad at 2 mA; the
// timer itself is chosen by GPIOPinConfigure.
void GPIOPinTypeTimer(std::uint32_t base, std::uint8_t pins);

// Drive strength (GPIO_STRENGTH_*) and pin type (GPIO_PIN_TYPE_*) of the pins' pads. A pin with
// a commit lock (PD7, PF0, PC0-PC3) takes it only once committed.
void GPIOPadConfigSet(std::uint32_t base, std::uint8_t pins, std::uint32_t strength, std::uint32_t type);

// Writes `value`'s bits to the pins named, and only to them (through GPIODATA's address mask).
void GPIOPinWrite(std::uint32_t base, std::uint8_t pins, std::uint8_t value);
// The pins named as GPIODATA reads them; the others read 0.
std::int32_t GPIOPinRead(std::uint32_t base, std::uint8_t pins);
