#pragma once
// Interrupt calls of the driver library: the NVIC's enables of the peripheral interrupts, the
// processor's interrupt mask, and handlers installed at run time in the RAM vector table.
// Interrupts are named by their exception number, 16 and up for the peripherals' IRQs.
#include <cstdint>

#include "board/regs/i2c.h"
#include "board/regs/uart.h"

inline constexpr std::uint32_t INT_FIRST_PERIPHERAL = 16;  // the exception number of IRQ 0

inline constexpr std::uint32_t INT_UART0 = INT_FIRST_PERIPHERAL + UART0_IRQ;
inline constexpr std::uint32_t INT_UART1 = INT_FIRST_PERIPHERAL + UART1_IRQ;
inline constexpr std::uint32_t INT_UART2 = INT_FIRST_PERIPHERAL + UART2_IRQ;
inline constexpr std::uint32_t INT_UART3 = INT_FIRST_PERIPHERAL + UART3_IRQ;
inline constexpr std::uint32_t INT_UART4 = INT_FIRST_PERIPHERAL + UART4_IRQ;
inline constexpr std::uint32_t INT_UART5 = INT_FIRST_PERIPHERAL + UART5_IRQ;
inline constexpr std::uint32_t INT_UART6 = INT_FIRST_PERIPHERAL + UART6_IRQ;
inline constexpr std::uint32_t INT_UART7 = INT_FIRST_PERIPHERAL + UART7_IRQ;
inline constexpr std::uint32_t INT_I2C0 = INT_FIRST_PERIPHERAL + I2C0_IRQ;
inline constexpr std::uint32_t INT_I2C1 = INT_FIRST_PERIPHERAL + I2C1_IRQ;
inline constexpr std::uint32_t INT_I2C2 = INT_FIRST_PERIPHERAL + I2C2_IRQ;
inline constexpr std::uint32_t INT_I2C3 = INT_FIRST_PERIPHERAL + I2C3_IRQ;

// Enables or disables a peripheral interrupt in the NVIC; a system exception's number (below 16)
// is ignored.
void IntEnable(std::uint32_t interrupt);
void IntDisable(std::uint32_t interrupt);

// Lets the processor take interrupts (PRIMASK clear), or masks them; each returns whether they
// were masked before.
bool IntMasterEnable();
bool IntMasterDisable();

// Installs `handler` for the interrupt in the RAM vector table, first copying the table in use
// there and pointing VTOR at it if VTOR points elsewhere.
void IntRegister(std::uint32_t interrupt, void (*handler)());
