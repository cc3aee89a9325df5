#pragma once
// GPIO calls of the driver library: pin multiplexing and handing pins to the UART.
#include <cstdint>

inline constexpr std::uint8_t GPIO_PIN_0 = 0x01;
inline constexpr std::uint8_t GPIO_PIN_1 = 0x02;

// Pin configurations: bits 23:16 the port (0 = A ... 5 = F), bits 15:8 the pin's shift in
// GPIOPCTL (four times the pin number), bits 3:0 the function to select there.
inline constexpr std::uint32_t GPIO_PA0_U0RX = 0x00000001;
inline constexpr std::uint32_t GPIO_PA1_U0TX = 0x00000401;
inline constexpr std::uint32_t GPIO_PD0_I2C3SCL = 0x00030003;
inline constexpr std::uint32_t GPIO_PD1_I2C3SDA = 0x00030403;

// Selects the configuration's function in its pin's GPIOPCTL field, leaving the other pins' fields.
void GPIOPinConfigure(std::uint32_t pinConfig);

// Hands the pins of the port at base to their alternate function, the UART: digital, no pulls,
// no open drain, not analogue. The function itself is chosen by GPIOPinConfigure.
void GPIOPinTypeUART(std::uint32_t base, std::uint8_t pins);
