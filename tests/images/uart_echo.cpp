// Console test image: sets UART0 up at register level (115,315 baud 8N1, FIFOs on), greets, then
// echoes every received byte. '#' makes it deaf for 20 ms, so that typed bytes pile up in the
// receive FIFO; a byte read with the overrun error is answered with "[overrun]".
#include <cstdint>

#include "board/delay.h"
#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"

namespace {

constexpr std::uint32_t kUart0Pins = GPIO_PIN(0) | GPIO_PIN(1);  // PA0 receive, PA1 transmit
constexpr std::uint32_t kPctlPa0Pa1 = GPIOPCTL_PMC(0, GPIOPCTL_PMC_M) | GPIOPCTL_PMC(1, GPIOPCTL_PMC_M);
constexpr std::uint32_t kIbrd = 8;  // 16 MHz / (16 x 115200) = 8.68: 8 + 43/64
constexpr std::uint32_t kFbrd = 43;
constexpr char kDeafKey = '#';
constexpr int kDeafMs = 20;

void setUp() {
    reg::setBits(SYSCTL_BASE + RCGC1, RCGC1_UART0);
    reg::setBits(SYSCTL_BASE + RCGC2, RCGC2_GPIOA);
    reg::clearBits(UART0_BASE + UARTCTL, UARTCTL_UARTEN);
    reg::write(UART0_BASE + UARTIBRD, kIbrd);
    reg::write(UART0_BASE + UARTFBRD, kFbrd);
    reg::write(UART0_BASE + UARTLCRH, UARTLCRH_WLEN_8 | UARTLCRH_FEN);
    reg::setBits(UART0_BASE + UARTCTL, UARTCTL_UARTEN);
    reg::setBits(GPIO_PORTA_BASE + GPIOAFSEL, kUart0Pins);
    reg::setBits(GPIO_PORTA_BASE + GPIODEN, kUart0Pins);
    reg::write(GPIO_PORTA_BASE + GPIOPCTL, (reg::read(GPIO_PORTA_BASE + GPIOPCTL) & ~kPctlPa0Pa1) |
                                               GPIOPCTL_PMC(0, GPIOPCTL_PA0_U0RX) | GPIOPCTL_PMC(1, GPIOPCTL_PA1_U0TX));
    reg::clearBits(GPIO_PORTA_BASE + GPIOAMSEL, kUart0Pins);
}

void put(char c) {
    while (reg::read(UART0_BASE + UARTFR) & UARTFR_TXFF) {}  // wait for room in the transmit FIFO
    reg::write(UART0_BASE + UARTDR, static_cast<std::uint8_t>(c));
}

void put(const char* text) {
    while (*text) put(*text++);
}

}  // namespace

int main() {
    setUp();
    put("uart echo ready\r\n");
    for (;;) {
        while (reg::read(UART0_BASE + UARTFR) & UARTFR_RXFE) {}  // wait for a received byte
        const std::uint32_t data = reg::read(UART0_BASE + UARTDR);
        if (data & UARTDR_OE) put("[overrun]");
        const char c = static_cast<char>(data & UARTDR_DATA);
        put(c);
        if (c == kDeafKey) delayMs(kDeafMs);
    }
}
