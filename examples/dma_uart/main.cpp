// dma_uart: the µDMA feeds UART1's transmit FIFO (PB1, 115200 8N1). The message goes out on
// channel 23 (UART1 TX) in basic mode, four bytes at each burst request of the FIFO; the processor
// only waits for the channel to finish, then tells on the console (UART0) how many bytes the µDMA
// moved.
#include <cstdint>

#include "board/regs/gpio.h"
#include "board/regs/uart.h"
#include "examples/console/console.h"
#include "platform/gpio.h"
#include "platform/sysctl.h"
#include "platform/uart.h"
#include "platform/udma.h"

namespace {

constexpr std::uint32_t kBaud = 115200;

// The channel control table: the primary structures and then the alternate ones, on a 1 KB
// boundary as the controller needs it.
constexpr std::uint32_t kTableWords = 256;
alignas(1024) std::uint32_t controlTable[kTableWords];

const char kMessage[] = "Sent by the uDMA, four bytes a request, while the processor waits.\r\n";
constexpr std::uint32_t kMessageBytes = sizeof kMessage - 1;

}  // namespace

int main() {
    consoleInit();
    SysCtlPeripheralEnable(SYSCTL_PERIPH_UART1);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOB);
    GPIOPinConfigure(GPIO_PB0_U1RX);
    GPIOPinConfigure(GPIO_PB1_U1TX);
    GPIOPinTypeUART(GPIO_PORTB_BASE, GPIO_PIN_0 | GPIO_PIN_1);
    UARTConfigSetExpClk(UART1_BASE, SysCtlClockGet(), kBaud,
                        UART_CONFIG_WLEN_8 | UART_CONFIG_STOP_ONE | UART_CONFIG_PAR_NONE);

    SysCtlPeripheralEnable(SYSCTL_PERIPH_UDMA);
    uDMAEnable();
    uDMAControlBaseSet(controlTable);
    uDMAChannelAssign(UDMA_CH23_UART1TX);
    uDMAChannelAttributeDisable(UDMA_CHANNEL_UART1TX, UDMA_ATTR_ALL);
    uDMAChannelAttributeEnable(UDMA_CHANNEL_UART1TX, UDMA_ATTR_USEBURST);
    uDMAChannelControlSet(UDMA_CHANNEL_UART1TX | UDMA_PRI_SELECT,
                          UDMA_SIZE_8 | UDMA_SRC_INC_8 | UDMA_DST_INC_NONE | UDMA_ARB_4);
    uDMAChannelTransferSet(UDMA_CHANNEL_UART1TX | UDMA_PRI_SELECT, UDMA_MODE_BASIC, kMessage,
                           reinterpret_cast<volatile void*>(UART1_BASE + UARTDR), kMessageBytes);
    uDMAChannelEnable(UDMA_CHANNEL_UART1TX);
    UARTDMAEnable(UART1_BASE, UART_DMA_TX);

    while (uDMAChannelIsEnabled(UDMA_CHANNEL_UART1TX)) {}  // wait for the last byte to be moved
    UARTDMADisable(UART1_BASE, UART_DMA_TX);
    consolePut("uDMA moved ");
    consolePutNumber(kMessageBytes - uDMAChannelSizeGet(UDMA_CHANNEL_UART1TX | UDMA_PRI_SELECT));
    consolePut(" bytes\r\n");
    for (;;) {}
}
