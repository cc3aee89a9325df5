/*
 * Holds the chip's address map as constant rows that pair each block with a build function, its
 * interrupt numbers and its clock gate. Blocks of one kind share a build function and differ in
 * base, interrupts and gate instance, which the chip also passes to the model. Interrupt numbers
 * stand in the order of the model's lines, so swapping two would cross-wire them without an error.
 * Rows with a null model list no interrupts. Two rows may name the same interrupt, as the
 * watchdogs do, or the same gate, as each GPIO port and its AHB aperture do.
 */
#include "sim/chip/chip_table.h"

#include "board/regs/adc.h"
#include "board/regs/dwt.h"
#include "board/regs/eeprom.h"
#include "board/regs/flash.h"
#include "board/regs/gpio.h"
#include "board/regs/i2c.h"
#include "board/regs/pwm.h"
#include "board/regs/scb.h"
#include "board/regs/ssi.h"
#include "board/regs/sysctl.h"
#include "board/regs/timer.h"
#include "board/regs/uart.h"
#include "board/regs/udma.h"
#include "board/regs/watchdog.h"
#include "sim/peripherals/adc/adc.h"
#include "sim/peripherals/dwt/dwt.h"
#include "sim/peripherals/eeprom/eeprom.h"
#include "sim/peripherals/flash/flash_controller.h"
#include "sim/peripherals/gpio/gpio_port.h"
#include "sim/peripherals/i2c/i2c_master.h"
#include "sim/peripherals/pwm/pwm.h"
#include "sim/peripherals/scs/scs.h"
#include "sim/peripherals/ssi/ssi.h"
#include "sim/peripherals/timer/timer.h"
#include "sim/peripherals/uart/uart.h"
#include "sim/peripherals/udma/udma.h"
#include "sim/peripherals/watchdog/watchdog.h"

namespace sim {

namespace {

using Kind = SysCtl::Kind;

// In address order.
const std::vector<BlockRow> kChipTable = {
    {"Watchdog 0", WATCHDOG0_BASE, Watchdog::build, {WATCHDOG_IRQ}, ClockGate{Kind::Watchdog, 0}},
    {"Watchdog 1", WATCHDOG1_BASE, Watchdog::build, {WATCHDOG_IRQ}, ClockGate{Kind::Watchdog, 1}},
    {"GPIO Port A", GPIO_PORTA_BASE, GpioPort::build, {GPIO_PORTA_IRQ}, ClockGate{Kind::Gpio, 0}},
    {"GPIO Port B", GPIO_PORTB_BASE, GpioPort::build, {GPIO_PORTB_IRQ}, ClockGate{Kind::Gpio, 1}},
    {"GPIO Port C", GPIO_PORTC_BASE, GpioPort::build, {GPIO_PORTC_IRQ}, ClockGate{Kind::Gpio, 2}},
    {"GPIO Port D", GPIO_PORTD_BASE, GpioPort::build, {GPIO_PORTD_IRQ}, ClockGate{Kind::Gpio, 3}},
    {"SSI0", SSI0_BASE, Ssi::build, {SSI0_IRQ}, ClockGate{Kind::Ssi, 0}},
    {"SSI1", SSI1_BASE, Ssi::build, {SSI1_IRQ}, ClockGate{Kind::Ssi, 1}},
    {"SSI2", SSI2_BASE, Ssi::build, {SSI2_IRQ}, ClockGate{Kind::Ssi, 2}},
    {"SSI3", SSI3_BASE, Ssi::build, {SSI3_IRQ}, ClockGate{Kind::Ssi, 3}},
    {"UART0", UART0_BASE, Uart::build, {UART0_IRQ}, ClockGate{Kind::Uart, 0}},
    {"UART1", UART1_BASE, Uart::build, {UART1_IRQ}, ClockGate{Kind::Uart, 1}},
    {"UART2", UART2_BASE, Uart::build, {UART2_IRQ}, ClockGate{Kind::Uart, 2}},
    {"UART3", UART3_BASE, Uart::build, {UART3_IRQ}, ClockGate{Kind::Uart, 3}},
    {"UART4", UART4_BASE, Uart::build, {UART4_IRQ}, ClockGate{Kind::Uart, 4}},
    {"UART5", UART5_BASE, Uart::build, {UART5_IRQ}, ClockGate{Kind::Uart, 5}},
    {"UART6", UART6_BASE, Uart::build, {UART6_IRQ}, ClockGate{Kind::Uart, 6}},
    {"UART7", UART7_BASE, Uart::build, {UART7_IRQ}, ClockGate{Kind::Uart, 7}},
    {"I2C0", I2C0_BASE, I2cMaster::build, {I2C0_IRQ}, ClockGate{Kind::I2c, 0}},
    {"I2C1", I2C1_BASE, I2cMaster::build, {I2C1_IRQ}, ClockGate{Kind::I2c, 1}},
    {"I2C2", I2C2_BASE, I2cMaster::build, {I2C2_IRQ}, ClockGate{Kind::I2c, 2}},
    {"I2C3", I2C3_BASE, I2cMaster::build, {I2C3_IRQ}, ClockGate{Kind::I2c, 3}},
    {"GPIO Port E", GPIO_PORTE_BASE, GpioPort::build, {GPIO_PORTE_IRQ}, ClockGate{Kind::Gpio, 4}},
    {"GPIO Port F", GPIO_PORTF_BASE, GpioPort::build, {GPIO_PORTF_IRQ}, ClockGate{Kind::Gpio, 5}},
    {"PWM0",
     PWM0_BASE,
     Pwm::build,
     {PWM0_0_IRQ, PWM0_1_IRQ, PWM0_2_IRQ, PWM0_3_IRQ, PWM0_FAULT_IRQ},
     ClockGate{Kind::Pwm, 0}},
    {"PWM1",
     PWM1_BASE,
     Pwm::build,
     {PWM1_0_IRQ, PWM1_1_IRQ, PWM1_2_IRQ, PWM1_3_IRQ, PWM1_FAULT_IRQ},
     ClockGate{Kind::Pwm, 1}},
    {"QEI0", 0x4002C000, nullptr, {}, ClockGate{Kind::Qei, 0}},
    {"QEI1", 0x4002D000, nullptr, {}, ClockGate{Kind::Qei, 1}},
    {"Timer 0", TIMER0_BASE, Timer::build, {TIMER0A_IRQ, TIMER0B_IRQ}, ClockGate{Kind::Timer, 0}},
    {"Timer 1", TIMER1_BASE, Timer::build, {TIMER1A_IRQ, TIMER1B_IRQ}, ClockGate{Kind::Timer, 1}},
    {"Timer 2", TIMER2_BASE, Timer::build, {TIMER2A_IRQ, TIMER2B_IRQ}, ClockGate{Kind::Timer, 2}},
    {"Timer 3", TIMER3_BASE, Timer::build, {TIMER3A_IRQ, TIMER3B_IRQ}, ClockGate{Kind::Timer, 3}},
    {"Timer 4", TIMER4_BASE, Timer::build, {TIMER4A_IRQ, TIMER4B_IRQ}, ClockGate{Kind::Timer, 4}},
    {"Timer 5", TIMER5_BASE, Timer::build, {TIMER5A_IRQ, TIMER5B_IRQ}, ClockGate{Kind::Timer, 5}},
    {"Wide Timer 0", WTIMER0_BASE, Timer::buildWide, {WTIMER0A_IRQ, WTIMER0B_IRQ}, ClockGate{Kind::WideTimer, 0}},
    {"Wide Timer 1", WTIMER1_BASE, Timer::buildWide, {WTIMER1A_IRQ, WTIMER1B_IRQ}, ClockGate{Kind::WideTimer, 1}},
    {"ADC0", ADC0_BASE, Adc::build, {ADC0SS0_IRQ, ADC0SS1_IRQ, ADC0SS2_IRQ, ADC0SS3_IRQ}, ClockGate{Kind::Adc, 0}},
    {"ADC1", ADC1_BASE, Adc::build, {ADC1SS0_IRQ, ADC1SS1_IRQ, ADC1SS2_IRQ, ADC1SS3_IRQ}, ClockGate{Kind::Adc, 1}},
    {"Analog Comparators", 0x4003C000, nullptr, {}, ClockGate{Kind::Comparator, 0}},
    {"CAN0", 0x40040000, nullptr, {}, ClockGate{Kind::Can, 0}},
    {"CAN1", 0x40041000, nullptr, {}, ClockGate{Kind::Can, 1}},
    {"Wide Timer 2", WTIMER2_BASE, Timer::buildWide, {WTIMER2A_IRQ, WTIMER2B_IRQ}, ClockGate{Kind::WideTimer, 2}},
    {"Wide Timer 3", WTIMER3_BASE, Timer::buildWide, {WTIMER3A_IRQ, WTIMER3B_IRQ}, ClockGate{Kind::WideTimer, 3}},
    {"Wide Timer 4", WTIMER4_BASE, Timer::buildWide, {WTIMER4A_IRQ, WTIMER4B_IRQ}, ClockGate{Kind::WideTimer, 4}},
    {"Wide Timer 5", WTIMER5_BASE, Timer::buildWide, {WTIMER5A_IRQ, WTIMER5B_IRQ}, ClockGate{Kind::WideTimer, 5}},
    {"USB", 0x40050000, nullptr, {}, ClockGate{Kind::Usb, 0}},
    // The high-performance bus apertures of the GPIO ports, behind the same clocks.
    {"GPIO Port A (AHB)", 0x40058000, nullptr, {}, ClockGate{Kind::Gpio, 0}},
    {"GPIO Port B (AHB)", 0x40059000, nullptr, {}, ClockGate{Kind::Gpio, 1}},
    {"GPIO Port C (AHB)", 0x4005A000, nullptr, {}, ClockGate{Kind::Gpio, 2}},
    {"GPIO Port D (AHB)", 0x4005B000, nullptr, {}, ClockGate{Kind::Gpio, 3}},
    {"GPIO Port E (AHB)", 0x4005C000, nullptr, {}, ClockGate{Kind::Gpio, 4}},
    {"GPIO Port F (AHB)", 0x4005D000, nullptr, {}, ClockGate{Kind::Gpio, 5}},
    {"EEPROM", EEPROM_BASE, Eeprom::build, {}, ClockGate{Kind::Eeprom, 0}},
    {"System Exception", 0x400F9000, nullptr, {}, std::nullopt},
    {"Hibernation", 0x400FC000, nullptr, {}, ClockGate{Kind::Hibernation, 0}},
    {"Flash Control", FLASH_CTRL_BASE, FlashController::build, {FLASH_IRQ}, std::nullopt},
    {"System Control", SYSCTL_BASE, SysCtl::build, {SYSCTL_IRQ}, std::nullopt},
    {"uDMA", UDMA_BASE, Udma::build, {UDMA_SW_IRQ, UDMA_ERROR_IRQ}, ClockGate{Kind::Dma, 0}},
    // The core's own peripherals: the cycle counter and comparators; SysTick, the NVIC and the
    // system control block.
    {"Data Watchpoint and Trace", DWT_BASE, Dwt::build, {}, std::nullopt, DWT_SIZE},
    {"System Control Space", SCS_BASE, SystemControlSpace::build, {}, std::nullopt, SCS_SIZE},
};

}  // namespace

// Returns a view of the rows, not a copy; they live until the program ends, so a chip may keep
// references to them. The vector is filled during static initialisation, so a chip built by
// another source file's static object could find it still empty. Row order is also the order in
// which blocks are built and reset, while on the bus the modelled rows are mapped ahead of the
// others. A row that gives no size takes one 4 KB page: the USB row at 0x40050000 covers addresses
// up to 0x40050FFF.
std::span<const BlockRow> chipTable() { return kChipTable; }

}  // namespace sim
