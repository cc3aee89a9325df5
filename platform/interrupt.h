#pragma once
// Interrupt control calls of the driver library: enabling and disabling an exception, its
// priority, the processor's master switch (PRIMASK), and handlers placed in the RAM vector table.
// Interrupts are named by their exception number, as the vector table orders them: the
// configurable faults, SysTick, then IRQ n as 16 + n.
#include <cstdint>

#include "board/regs/gpio.h"
#include "board/regs/i2c.h"
#include "board/regs/scb.h"
#include "board/regs/timer.h"
#include "board/regs/uart.h"
#include "board/regs/watchdog.h"

inline constexpr std::uint32_t FAULT_MPU = EXC_MEMMANAGE;
inline constexpr std::uint32_t FAULT_BUS = EXC_BUSFAULT;
inline constexpr std::uint32_t FAULT_USAGE = EXC_USAGEFAULT;
inline constexpr std::uint32_t FAULT_SYSTICK = EXC_SYSTICK;

inline constexpr std::uint32_t INT_GPIOA = EXC_IRQ0 + GPIO_PORTA_IRQ;
inline constexpr std::uint32_t INT_GPIOB = EXC_IRQ0 + GPIO_PORTB_IRQ;
inline constexpr std::uint32_t INT_GPIOC = EXC_IRQ0 + GPIO_PORTC_IRQ;
inline constexpr std::uint32_t INT_GPIOD = EXC_IRQ0 + GPIO_PORTD_IRQ;
inline constexpr std::uint32_t INT_GPIOE = EXC_IRQ0 + GPIO_PORTE_IRQ;
inline constexpr std::uint32_t INT_GPIOF = EXC_IRQ0 + GPIO_PORTF_IRQ;
inline constexpr std::uint32_t INT_UART0 = EXC_IRQ0 + UART0_IRQ;
inline constexpr std::uint32_t INT_UART1 = EXC_IRQ0 + UART1_IRQ;
inline constexpr std::uint32_t INT_UART2 = EXC_IRQ0 + UART2_IRQ;
inline constexpr std::uint32_t INT_UART3 = EXC_IRQ0 + UART3_IRQ;
inline constexpr std::uint32_t INT_UART4 = EXC_IRQ0 + UART4_IRQ;
inline constexpr std::uint32_t INT_UART5 = EXC_IRQ0 + UART5_IRQ;
inline constexpr std::uint32_t INT_UART6 = EXC_IRQ0 + UART6_IRQ;
inline constexpr std::uint32_t INT_UART7 = EXC_IRQ0 + UART7_IRQ;
inline constexpr std::uint32_t INT_I2C0 = EXC_IRQ0 + I2C0_IRQ;
inline constexpr std::uint32_t INT_I2C1 = EXC_IRQ0 + I2C1_IRQ;
inline constexpr std::uint32_t INT_I2C2 = EXC_IRQ0 + I2C2_IRQ;
inline constexpr std::uint32_t INT_I2C3 = EXC_IRQ0 + I2C3_IRQ;
inline constexpr std::uint32_t INT_WATCHDOG = EXC_IRQ0 + WATCHDOG_IRQ;  // Watchdog 0 and 1
inline constexpr std::uint32_t INT_TIMER0A = EXC_IRQ0 + TIMER0A_IRQ;
inline constexpr std::uint32_t INT_TIMER0B = EXC_IRQ0 + TIMER0B_IRQ;
inline constexpr std::uint32_t INT_TIMER1A = EXC_IRQ0 + TIMER1A_IRQ;
inline constexpr std::uint32_t INT_TIMER1B = EXC_IRQ0 + TIMER1B_IRQ;
inline constexpr std::uint32_t INT_TIMER2A = EXC_IRQ0 + TIMER2A_IRQ;
inline constexpr std::uint32_t INT_TIMER2B = EXC_IRQ0 + TIMER2B_IRQ;
inline constexpr std::uint32_t INT_TIMER3A = EXC_IRQ0 + TIMER3A_IRQ;
inline constexpr std::uint32_t INT_TIMER3B = EXC_IRQ0 + TIMER3B_IRQ;
inline constexpr std::uint32_t INT_TIMER4A = EXC_IRQ0 + TIMER4A_IRQ;
inline constexpr std::uint32_t INT_TIMER4B = EXC_IRQ0 + TIMER4B_IRQ;
inline constexpr std::uint32_t INT_TIMER5A = EXC_IRQ0 + TIMER5A_IRQ;
inline constexpr std::uint32_t INT_TIMER5B = EXC_IRQ0 + TIMER5B_IRQ;
inline constexpr std::uint32_t INT_WTIMER0A = EXC_IRQ0 + WTIMER0A_IRQ;
inline constexpr std::uint32_t INT_WTIMER0B = EXC_IRQ0 + WTIMER0B_IRQ;
inline constexpr std::uint32_t INT_WTIMER1A = EXC_IRQ0 + WTIMER1A_IRQ;
inline constexpr std::uint32_t INT_WTIMER1B = EXC_IRQ0 + WTIMER1B_IRQ;
inline constexpr std::uint32_t INT_WTIMER2A = EXC_IRQ0 + WTIMER2A_IRQ;
inline constexpr std::uint32_t INT_WTIMER2B = EXC_IRQ0 + WTIMER2B_IRQ;
inline constexpr std::uint32_t INT_WTIMER3A = EXC_IRQ0 + WTIMER3A_IRQ;
inline constexpr std::uint32_t INT_WTIMER3B = EXC_IRQ0 + WTIMER3B_IRQ;
inline constexpr std::uint32_t INT_WTIMER4A = EXC_IRQ0 + WTIMER4A_IRQ;
inline constexpr std::uint32_t INT_WTIMER4B = EXC_IRQ0 + WTIMER4B_IRQ;
inline constexpr std::uint32_t INT_WTIMER5A = EXC_IRQ0 + WTIMER5A_IRQ;
inline constexpr std::uint32_t INT_WTIMER5B = EXC_IRQ0 + WTIMER5B_IRQ;

// Lets the interrupt reach the processor: its NVIC set-enable bit, SHCSR's enable of a
// configurable fault, or SysTick's INTEN. Numbers without an enable are ignored.
void IntEnable(std::uint32_t interrupt);
// The reverse: the NVIC clear-enable bit, or clearing the same enable.
void IntDisable(std::uint32_t interrupt);

// The priority byte of an interrupt (SHPR for the system handlers, NVIC_PRI for IRQs); the chip
// implements its top three bits, so 0x00, 0x20, ... 0xE0 are its eight levels, 0 the highest.
// An exception with a fixed priority is ignored, and reads 0.
void IntPrioritySet(std::uint32_t interrupt, std::uint8_t priority);
std::int32_t IntPriorityGet(std::uint32_t interrupt);

// The processor's master switch (PRIMASK). Each returns whether interrupts were off before the call.
bool IntMasterEnable();
bool IntMasterDisable();

// Puts `handler` in the vector table's slot of the interrupt. The first call copies the table the
// processor uses into the RAM vector table and points VTOR at that, so the handlers the image
// was built with stay where they were. IntUnregister puts the default handler back.
void IntRegister(std::uint32_t interrupt, void (*handler)());
void IntUnregister(std::uint32_t interrupt);
