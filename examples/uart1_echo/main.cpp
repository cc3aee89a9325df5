// uart1_echo: sends back every byte that arrives on UART1 (PB0 receive, PB1 transmit, 115200
// 8N1), all of it in UART1's interrupt handler; the main loop does nothing. It greets with
// "uart1 echo ready" first.
#include <cstdint>

#include "board/regs/gpio.h"
#include "board/regs/uart.h"
#include "examples/uart1_echo/echo.h"
#include "platform/gpio.h"
#include "platform/interrupt.h"
#include "platform/sysctl.h"
#include "platform/uart.h"

namespace {

constexpr std::uint32_t kBaud = 115200;
constexpr char kGreeting[] = "uart1 echo ready\r\n";

}  // namespace

int main() {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_UART1);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOB);
    GPIOPinConfigure(GPIO_PB0_U1RX);
    GPIOPinConfigure(GPIO_PB1_U1TX);
    GPIOPinTypeUART(GPIO_PORTB_BASE, GPIO_PIN_0 | GPIO_PIN_1);
    UARTConfigSetExpClk(UART1_BASE, SysCtlClockGet(), kBaud,
                        UART_CONFIG_WLEN_8 | UART_CONFIG_STOP_ONE | UART_CONFIG_PAR_NONE);
    for (const char* c = kGreeting; *c; ++c) UARTCharPut(UART1_BASE, static_cast<unsigned char>(*c));

    // The receive interrupt at half a FIFO, and the time-out for the bytes short of it.
    UARTFIFOLevelSet(UART1_BASE, UART_FIFO_TX2_8, UART_FIFO_RX4_8);
    UARTIntRegister(UART1_BASE, UART1IntHandler);
    UARTIntEnable(UART1_BASE, UART_INT_RX | UART_INT_RT);
    IntMasterEnable();
    for (;;) {}
}
