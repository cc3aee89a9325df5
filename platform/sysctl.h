#pragma once
// System Control calls of the driver library: clock gating of a peripheral, the system clock's
// configuration and rate, and a counted delay.
#include <cstdint>

#include "platform/clock_config.h"

// Peripheral identifiers: bits 15:8 name the peripheral kind by the low byte of its word in the
// per-peripheral gating and ready registers (0x08: RCGCGPIO/PRGPIO, 0x18: RCGCUART/PRUART,
// 0x20: RCGCI2C/PRI2C, 0x38: RCGCADC/PRADC, 0x40: RCGCPWM/PRPWM, 0x0C: RCGCDMA/PRDMA,
// 0x58: RCGCEEPROM/PREEPROM), bits 7:0 the instance.
inline constexpr std::uint32_t SYSCTL_PERIPH_GPIOA = 0xF0000800;
inline constexpr std::uint32_t SYSCTL_PERIPH_GPIOB = 0xF0000801;
inline constexpr std::uint32_t SYSCTL_PERIPH_GPIOC = 0xF0000802;
inline constexpr std::uint32_t SYSCTL_PERIPH_GPIOD = 0xF0000803;
inline constexpr std::uint32_t SYSCTL_PERIPH_GPIOE = 0xF0000804;
inline constexpr std::uint32_t SYSCTL_PERIPH_GPIOF = 0xF0000805;
inline constexpr std::uint32_t SYSCTL_PERIPH_UART0 = 0xF0001800;
inline constexpr std::uint32_t SYSCTL_PERIPH_I2C3 = 0xF0002003;
inline constexpr std::uint32_t SYSCTL_PERIPH_UDMA = 0xF0000C00;
inline constexpr std::uint32_t SYSCTL_PERIPH_EEPROM0 = 0xF0005800;
inline constexpr std::uint32_t SYSCTL_PERIPH_ADC0 = 0xF0003800;  // RCGCADC/PRADC
inline constexpr std::uint32_t SYSCTL_PERIPH_ADC1 = 0xF0003801;
inline constexpr std::uint32_t SYSCTL_PERIPH_PWM0 = 0xF0004000;  // RCGCPWM/PRPWM
inline constexpr std::uint32_t SYSCTL_PERIPH_PWM1 = 0xF0004001;

// PWM clock configurations for SysCtlPWMClockSet: the system clock, or divided by RCC's PWMDIV.
inline constexpr std::uint32_t SYSCTL_PWMDIV_1 = 0x00000000;
inline constexpr std::uint32_t SYSCTL_PWMDIV_2 = 0x00100000;  // USEPWMDIV, PWMDIV 0
inline constexpr std::uint32_t SYSCTL_PWMDIV_4 = 0x00120000;
inline constexpr std::uint32_t SYSCTL_PWMDIV_8 = 0x00140000;
inline constexpr std::uint32_t SYSCTL_PWMDIV_16 = 0x00160000;
inline constexpr std::uint32_t SYSCTL_PWMDIV_32 = 0x00180000;
inline constexpr std::uint32_t SYSCTL_PWMDIV_64 = 0x001A0000;

// Turns the peripheral's run-mode clock on and returns once its ready bit says that its
// registers may be accessed. An identifier of a kind or instance this layer does not know is ignored.
void SysCtlPeripheralEnable(std::uint32_t peripheral);

// Configures the system clock from flags of clock_config.h, e.g. 80 MHz from the board's 16 MHz
// crystal through the PLL: SYSCTL_SYSDIV_2_5 | SYSCTL_USE_PLL | SYSCTL_OSC_MAIN | SYSCTL_XTAL_16MHZ.
// It returns once the new clock runs (after the main oscillator has powered up and the PLL has
// locked, where they are used).
void SysCtlClockSet(std::uint32_t config);

// The system clock in Hz as the clock tree of RCC and RCC2 gives it.
std::uint32_t SysCtlClockGet();

// Waits count loop passes of three system clocks each; 0 returns at once.
void SysCtlDelay(std::uint32_t count);

// Sets the PWM modules' clock: RCC's USEPWMDIV and PWMDIV from the configuration, the rest of
// RCC as it is.
void SysCtlPWMClockSet(std::uint32_t config);
