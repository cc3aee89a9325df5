// UART0 and SysTick across a switch of the system clock to 80 MHz through the PLL: UART0 prints at
// 115,200 baud 8N1 and SysTick's handler toggles PF2 (the blue LED), set up for an interrupt
// every millisecond. Built three ways:
// - clock_rates: both on the system clock, set up after the switch for 80 MHz (the divisors
//   43 + 26/64, a reload of 79,999); it prints "80 MHz\r\n".
// - clock_rates_16mhz_divisors: the same with the divisors worked out for 16 MHz (8 + 44/64),
//   with which the chip sends five times as fast as the terminal reads.
// - clock_rates_piosc: UART0 on the precision oscillator (UARTCC) and SysTick on PIOSC / 4, set up
//   before the switch for 16 MHz and 4 MHz; it prints a line starting "16 MHz" before the switch,
//   long enough to be still going out when the PLL has locked, and "80 MHz\r\n" after it: both
//   keep their rates across the switch.
// `switched` is 1 from the switch on.
#include <cstdint>

#include "board/led.h"
#include "board/reg.h"
#include "board/regs/systick.h"
#include "board/regs/uart.h"
#include "platform/gpio.h"
#include "platform/sysctl.h"
#include "platform/uart.h"

extern "C" {

volatile std::uint32_t switched;

void SysTick_Handler() {
    const std::uint32_t data = GPIO_PORTF_BASE + GPIODATA + (LED_BLUE << 2);  // PF2 alone
    reg::write(data, reg::read(data) ^ LED_BLUE);
}

}  // extern "C"

namespace {

constexpr std::uint32_t kEighty = SYSCTL_SYSDIV_2_5 | SYSCTL_USE_PLL | SYSCTL_OSC_MAIN | SYSCTL_XTAL_16MHZ;
constexpr std::uint32_t kBaud = 115'200;
constexpr std::uint32_t kLine = UART_CONFIG_WLEN_8 | UART_CONFIG_STOP_ONE | UART_CONFIG_PAR_NONE;
constexpr std::uint32_t kPioscHz = 16'000'000;
constexpr std::uint32_t kTicksPerSecond = 1000;

void put(const char* text) {
    while (*text) UARTCharPut(UART0_BASE, static_cast<unsigned char>(*text++));
}

// SysTick every millisecond of a clock of `hz`: the system clock, or PIOSC / 4.
void startSysTick(std::uint32_t hz, bool systemClock) {
    reg::write(SYSTICK_BASE + STRELOAD, hz / kTicksPerSecond - 1);
    reg::write(SYSTICK_BASE + STCURRENT, 0);
    reg::write(SYSTICK_BASE + STCTRL, STCTRL_ENABLE | STCTRL_INTEN | (systemClock ? STCTRL_CLK_SRC : 0));
}

}  // namespace

int main() {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOF);
    GPIOPinTypeGPIOOutput(GPIO_PORTF_BASE, LED_BLUE);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_UART0);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOA);
    GPIOPinConfigure(GPIO_PA0_U0RX);
    GPIOPinConfigure(GPIO_PA1_U0TX);
    GPIOPinTypeUART(GPIO_PORTA_BASE, GPIO_PIN_0 | GPIO_PIN_1);
#ifdef TEST_PIOSC
    reg::write(UART0_BASE + UARTCC, UARTCC_CS_PIOSC);
    UARTConfigSetExpClk(UART0_BASE, kPioscHz, kBaud, kLine);
    startSysTick(kPioscHz / 4, false);
    put("16 MHz, a line long enough to go on past the switch\r\n");
    SysCtlClockSet(kEighty);
    switched = 1;
#else
    SysCtlClockSet(kEighty);
    switched = 1;
#ifdef TEST_16MHZ_DIVISORS
    UARTConfigSetExpClk(UART0_BASE, kPioscHz, kBaud, kLine);
#else
    UARTConfigSetExpClk(UART0_BASE, SysCtlClockGet(), kBaud, kLine);
#endif
    startSysTick(SysCtlClockGet(), true);
#endif
    put("80 MHz\r\n");
    for (;;) asm volatile("wfi" ::: "memory");
}
