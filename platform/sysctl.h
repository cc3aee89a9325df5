#pragma once
// System Control calls of the driver library: clock gating of a peripheral, the system clock's
// configuration and rate, and a counted delay.
#include <cstdint>

#include "platform/clock_config.h"

// Peripheral identifiers: bits 15:8 name the peripheral kind by the low byte of its word in the
// per-peripheral gating and ready registers (0x08: RCGCGPIO/PRGPIO, 0x18: RCGCUART/PRUART,
// 0x1C: RCGCSSI/PRSSI, 0x20: RCGCI2C/PRI2C, 0x38: RCGCADC/PRADC, 0x40: RCGCPWM/PRPWM, 0x0C: RCGCDMA/PRDMA,
// 0x58: RCGCEEPROM/PREEPROM, ...), bits 7:0 the instance.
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
inline constexpr std::uint32_t SYSCTL_PERIPH_SSI0 = 0xF0001C00;
inline constexpr std::uint32_t SYSCTL_PERIPH_SSI1 = 0xF0001C01;
inline constexpr std::uint32_t SYSCTL_PERIPH_SSI2 = 0xF0001C02;
inline constexpr std::uint32_t SYSCTL_PERIPH_SSI3 = 0xF0001C03;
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
inline constexpr std::uint32_t SYSCTL_PERIPH_WDOG0 = 0xF0000000;  // 0x00: RCGCWD/PRWD
inline constexpr std::uint32_t SYSCTL_PERIPH_WDOG1 = 0xF0000001;
inline constexpr std::uint32_t SYSCTL_PERIPH_TIMER0 = 0xF0000400;  // 0x04: RCGCTIMER/PRTIMER
inline constexpr std::uint32_t SYSCTL_PERIPH_TIMER1 = 0xF0000401;
inline constexpr std::uint32_t SYSCTL_PERIPH_TIMER2 = 0xF0000402;
inline constexpr std::uint32_t SYSCTL_PERIPH_TIMER3 = 0xF0000403;
inline constexpr std::uint32_t SYSCTL_PERIPH_TIMER4 = 0xF0000404;
inline constexpr std::uint32_t SYSCTL_PERIPH_TIMER5 = 0xF0000405;
inline constexpr std::uint32_t SYSCTL_PERIPH_WTIMER0 = 0xF0005C00;  // 0x5C: RCGCWTIMER/PRWTIMER
inline constexpr std::uint32_t SYSCTL_PERIPH_WTIMER1 = 0xF0005C01;
inline constexpr std::uint32_t SYSCTL_PERIPH_WTIMER2 = 0xF0005C02;
inline constexpr std::uint32_t SYSCTL_PERIPH_WTIMER3 = 0xF0005C03;
inline constexpr std::uint32_t SYSCTL_PERIPH_WTIMER4 = 0xF0005C04;
inline constexpr std::uint32_t SYSCTL_PERIPH_WTIMER5 = 0xF0005C05;

// The causes of the resets since RESC was last cleared (SysCtlResetCauseGet): RESC's bits.
inline constexpr std::uint32_t SYSCTL_CAUSE_EXT = 0x00000001;       // the RST pin
inline constexpr std::uint32_t SYSCTL_CAUSE_POR = 0x00000002;       // power-on
inline constexpr std::uint32_t SYSCTL_CAUSE_BOR = 0x00000004;       // brown-out
inline constexpr std::uint32_t SYSCTL_CAUSE_WDOG0 = 0x00000008;     // Watchdog 0
inline constexpr std::uint32_t SYSCTL_CAUSE_SW = 0x00000010;        // software (AIRCR.SYSRESETREQ)
inline constexpr std::uint32_t SYSCTL_CAUSE_WDOG1 = 0x00000020;     // Watchdog 1
inline constexpr std::uint32_t SYSCTL_CAUSE_MOSCFAIL = 0x00010000;  // main oscillator failure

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

// RESC: every cause of a reset since software last cleared it; a power-on reset clears the others.
std::uint32_t SysCtlResetCauseGet();
// Clears the causes given (SYSCTL_CAUSE_*), keeping the others.
void SysCtlResetCauseClear(std::uint32_t causes);

// Waits count loop passes of three system clocks each; 0 returns at once.
void SysCtlDelay(std::uint32_t count);

// Sets the PWM modules' clock: RCC's USEPWMDIV and PWMDIV from the configuration, the rest of
// RCC as it is.
void SysCtlPWMClockSet(std::uint32_t config);
