#pragma once
// System Control calls of the driver library: clock gating of a peripheral, the system clock as
// RCC/RCC2 give it, and a counted delay.
#include <cstdint>

// Peripheral identifiers: bits 15:8 name the peripheral kind by the low byte of its word in the
// per-peripheral gating and ready registers (0x08: RCGCGPIO/PRGPIO, 0x18: RCGCUART/PRUART,
// 0x1C: RCGCSSI/PRSSI, 0x20: RCGCI2C/PRI2C), bits 7:0 the instance.
inline constexpr std::uint32_t SYSCTL_PERIPH_GPIOA = 0xF0000800;
inline constexpr std::uint32_t SYSCTL_PERIPH_GPIOB = 0xF0000801;
inline constexpr std::uint32_t SYSCTL_PERIPH_GPIOC = 0xF0000802;
inline constexpr std::uint32_t SYSCTL_PERIPH_GPIOD = 0xF0000803;
inline constexpr std::uint32_t SYSCTL_PERIPH_GPIOE = 0xF0000804;
inline constexpr std::uint32_t SYSCTL_PERIPH_GPIOF = 0xF0000805;
inline constexpr std::uint32_t SYSCTL_PERIPH_UART0 = 0xF0001800;
inline constexpr std::uint32_t SYSCTL_PERIPH_SSI0 = 0xF0001C00;
inline constexpr std::uint32_t SYSCTL_PERIPH_SSI1 = 0xF0001C01;
inline constexpr std::uint32_t SYSCTL_PERIPH_SSI2 = 0xF0001C02;
inline constexpr std::uint32_t SYSCTL_PERIPH_SSI3 = 0xF0001C03;
inline constexpr std::uint32_t SYSCTL_PERIPH_I2C3 = 0xF0002003;

// Turns the peripheral's run-mode clock on and returns once its ready bit says that its
// registers may be accessed. An identifier of a kind or instance this layer does not know is ignored.
void SysCtlPeripheralEnable(std::uint32_t peripheral);

// The system clock in Hz as the clock tree of RCC and RCC2 gives it.
std::uint32_t SysCtlClockGet();

// Waits count loop passes of three system clocks each; 0 returns at once.
void SysCtlDelay(std::uint32_t count);
