#pragma once
// System Control calls of the driver library: clock gating of a peripheral, the system clock as
// RCC/RCC2 give it, and a counted delay.
#include <cstdint>

// Peripheral identifiers: bits 15:8 name the peripheral kind by the low byte of its word in the
// per-peripheral gating and ready registers (0x08: RCGCGPIO/PRGPIO, 0x18: RCGCUART/PRUART,
// 0x20: RCGCI2C/PRI2C), bits 7:0 the instance.
inline constexpr std::uint32_t SYSCTL_PERIPH_GPIOA = 0xF0000800;
inline constexpr std::uint32_t SYSCTL_PERIPH_GPIOB = 0xF0000801;
inline constexpr std::uint32_t SYSCTL_PERIPH_GPIOC = 0xF0000802;
inline constexpr std::uint32_t SYSCTL_PERIPH_GPIOD = 0xF0000803;
inline constexpr std::uint32_t SYSCTL_PERIPH_GPIOE = 0xF0000804;
inline constexpr std::uint32_t SYSCTL_PERIPH_GPIOF = 0xF0000805;
inline constexpr std::uint32_t SYSCTL_PERIPH_UART0 = 0xF0001800;
inline constexpr std::uint32_t SYSCTL_PERIPH_UART1 = 0xF0001801;
inline constexpr std::uint32_t SYSCTL_PERIPH_UART2 = 0xF0001802;
inline constexpr std::uint32_t SYSCTL_PERIPH_UART3 = 0xF0001803;
inline constexpr std::uint32_t SYSCTL_PERIPH_UART4 = 0xF0001804;
inline constexpr std::uint32_t SYSCTL_PERIPH_UART5 = 0xF0001805;
inline constexpr std::uint32_t SYSCTL_PERIPH_UART6 = 0xF0001806;
inline constexpr std::uint32_t SYSCTL_PERIPH_UART7 = 0xF0001807;
inline constexpr std::uint32_t SYSCTL_PERIPH_I2C0 = 0xF0002000;
inline constexpr std::uint32_t SYSCTL_PERIPH_I2C1 = 0xF0002001;
inline constexpr std::uint32_t SYSCTL_PERIPH_I2C2 = 0xF0002002;
inline constexpr std::uint32_t SYSCTL_PERIPH_I2C3 = 0xF0002003;

// Turns the peripheral's run-mode clock on and returns once its ready bit says that its
// registers may be accessed. An identifier of a kind or instance this layer does not know is ignored.
void SysCtlPeripheralEnable(std::uint32_t peripheral);

// The system clock in Hz as the clock tree of RCC and RCC2 gives it.
std::uint32_t SysCtlClockGet();

// Waits count loop passes of three system clocks each; 0 returns at once.
void SysCtlDelay(std::uint32_t count);
