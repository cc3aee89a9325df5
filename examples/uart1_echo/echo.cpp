#include "examples/uart1_echo/echo.h"

#include "board/regs/uart.h"
#include "platform/uart.h"

namespace {

constexpr std::uint32_t kRingSize = 64;  // a power of two, so that the indices wrap by masking
constexpr std::uint32_t kRingMask = kRingSize - 1;

std::uint8_t ring[kRingSize];
std::uint32_t head = 0;  // the next byte to send
std::uint32_t tail = 0;  // where the next byte received goes

bool ringEmpty() { return head == tail; }
bool ringFull() { return tail - head == kRingSize; }

}  // namespace

volatile std::uint32_t echoed = 0;
volatile std::uint32_t dropped = 0;

void UART1IntHandler() {
    UARTIntClear(UART1_BASE, UARTIntStatus(UART1_BASE, true));
    for (std::int32_t c = UARTCharGetNonBlocking(UART1_BASE); c >= 0; c = UARTCharGetNonBlocking(UART1_BASE)) {
        if (ringFull()) {
            dropped = dropped + 1;
            continue;
        }
        ring[tail++ & kRingMask] = static_cast<std::uint8_t>(c);
    }
    while (!ringEmpty() && UARTCharPutNonBlocking(UART1_BASE, ring[head & kRingMask])) {
        ++head;
        echoed = echoed + 1;
    }
    // The transmit interrupt comes when the FIFO drains to its level: wanted only while bytes wait.
    if (ringEmpty())
        UARTIntDisable(UART1_BASE, UART_INT_TX);
    else
        UARTIntEnable(UART1_BASE, UART_INT_TX);
}
