// A console with nobody typing: UART0 set up for 115200 8N1 and a loop that polls UARTFR for a
// received byte and echoes it. The emulator benchmark runs it idle.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"

namespace {

constexpr std::uint32_t kIbrd115200 = 8;   // 16 MHz / (16 x 115200) = 8.68
constexpr std::uint32_t kFbrd115200 = 44;  // round(0.68 x 64)
constexpr std::uint32_t kPortA = GPIO_PORT_BIT(0);
constexpr std::uint32_t kUartPins = 0x03;  // PA0 receive, PA1 transmit
constexpr std::uint32_t kPctlUart = GPIOPCTL_PMC(0, 1) | GPIOPCTL_PMC(1, 1);

}  // namespace

int main() {
    reg::setBits(SYSCTL_BASE + RCGC1, RCGC1_UART0);
    reg::setBits(SYSCTL_BASE + RCGC2, kPortA);
    while (!(reg::read(SYSCTL_BASE + PRGPIO) & kPortA)) {}  // wait for Port A to be ready
    reg::write(GPIO_PORTA_BASE + GPIOAFSEL, kUartPins);
    reg::write(GPIO_PORTA_BASE + GPIOPCTL, kPctlUart);
    reg::write(GPIO_PORTA_BASE + GPIODEN, kUartPins);
    reg::clearBits(UART0_BASE + UARTCTL, UARTCTL_UARTEN);
    reg::write(UART0_BASE + UARTIBRD, kIbrd115200);
    reg::write(UART0_BASE + UARTFBRD, kFbrd115200);
    reg::write(UART0_BASE + UARTLCRH, UARTLCRH_WLEN_8 | UARTLCRH_FEN);
    reg::setBits(UART0_BASE + UARTCTL, UARTCTL_UARTEN);
    for (;;) {
        while (reg::read(UART0_BASE + UARTFR) & UARTFR_RXFE) {}  // wait for a byte
        const std::uint32_t byte = reg::read(UART0_BASE + UARTDR) & UARTDR_DATA;
        while (reg::read(UART0_BASE + UARTFR) & UARTFR_TXFF) {}  // wait for room to send it
        reg::write(UART0_BASE + UARTDR, byte);
    }
}
