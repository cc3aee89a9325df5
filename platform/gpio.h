#pragma once
// GPIO calls of the driver library: pin multiplexing, handing pins to the UART or an SSI, and
// pins as outputs.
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
