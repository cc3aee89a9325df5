// dma_uart: the µDMA feeds UART0's transmit FIFO. The message goes out on channel 9 (UART0 TX) in
// basic mode, four bytes at each burst request of the FIFO; the processor only waits for the
// channel to finish, then prints how many bytes the µDMA moved.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/uart.h"
#include "examples/console/console.h"
#include "platform/sysctl.h"
#include "platform/udma.h"

namespace {

// The channel control table: the primary structures and then the alternate ones, on a 1 KB
// boundary as the controller needs it.
constexpr std::uint32_t kTableWords = 256;
alignas(1024) std::uint32_t controlTable[kTableWords];

const char kMessage[] = "Sent by the uDMA, four bytes a request, while the processor waits.\r\n";
constexpr std::uint32_t kMessageBytes = sizeof kMessage - 1;

}  // namespace

int main() {
    consoleInit();
    SysCtlPeripheralEnable(SYSCTL_PERIPH_UDMA);
    uDMAEnable();
    uDMAControlBaseSet(controlTable);

    uDMAChannelAssign(UDMA_CH9_UART0TX);
    uDMAChannelAttributeDisable(UDMA_CHANNEL_UART0TX, UDMA_ATTR_ALL);
    uDMAChannelAttributeEnable(UDMA_CHANNEL_UART0TX, UDMA_ATTR_USEBURST);
    uDMAChannelControlSet(UDMA_CHANNEL_UART0TX | UDMA_PRI_SELECT,
                          UDMA_SIZE_8 | UDMA_SRC_INC_8 | UDMA_DST_INC_NONE | UDMA_ARB_4);
    uDMAChannelTransferSet(UDMA_CHANNEL_UART0TX | UDMA_PRI_SELECT, UDMA_MODE_BASIC, kMessage,
                           reinterpret_cast<volatile void*>(UART0_BASE + UARTDR), kMessageBytes);
    uDMAChannelEnable(UDMA_CHANNEL_UART0TX);
    reg::setBits(UART0_BASE + UARTDMACTL, UARTDMACTL_TXDMAE);

    while (uDMAChannelIsEnabled(UDMA_CHANNEL_UART0TX)) {}  // wait for the last byte to be moved
    reg::clearBits(UART0_BASE + UARTDMACTL, UARTDMACTL_TXDMAE);
    consolePut("uDMA moved ");
    consolePutNumber(kMessageBytes - uDMAChannelSizeGet(UDMA_CHANNEL_UART0TX | UDMA_PRI_SELECT));
    consolePut(" bytes\r\n");
    for (;;) {}
}
