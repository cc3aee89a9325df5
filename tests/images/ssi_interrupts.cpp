// SSI0 in loopback raises its receive interrupts through the NVIC: IRQ 7's handler empties the
// receive FIFO when it is half full (RXIM) and when words below half of it have waited 32 bit
// periods (RTIM, which it clears). Main sends six words, sleeping in WFI until all six are back.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/scb.h"
#include "board/regs/ssi.h"
#include "platform/ssi.h"
#include "platform/sysctl.h"

extern "C" {
std::uint32_t received[8];
volatile std::uint32_t receivedCount;
std::uint32_t entries;
std::uint32_t timeouts;
std::uint32_t done;

void IRQ7_Handler() {
    ++entries;
    if (SSIIntStatus(SSI0_BASE, true) & SSI_RXTO) {
        ++timeouts;
        SSIIntClear(SSI0_BASE, SSI_RXTO);
    }
    std::uint32_t word = 0;
    while (SSIDataGetNonBlocking(SSI0_BASE, &word)) {
        const std::uint32_t count = receivedCount;
        received[count] = word;
        receivedCount = count + 1;
    }
}

void SysTick_Handler() {}
}

namespace {

constexpr std::uint32_t kSsiClock = 16'000'000;
constexpr std::uint32_t kBitRate = 1'000'000;
constexpr std::uint32_t kWords = 6;
constexpr std::uint32_t kFirstWord = 0xA0;

}  // namespace

int main() {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_SSI0);
    SSIConfigSetExpClk(SSI0_BASE, kSsiClock, SSI_FRF_MOTO_MODE_0, SSI_MODE_MASTER, kBitRate, 8);
    reg::setBits(SSI0_BASE + SSICR1, SSICR1_LBM);
    SSIIntEnable(SSI0_BASE, SSI_RXFF | SSI_RXTO);
    reg::write(NVIC_EN0, 1u << SSI0_IRQ);
    SSIEnable(SSI0_BASE);
    for (std::uint32_t n = 0; n < kWords; ++n) SSIDataPut(SSI0_BASE, kFirstWord + n);
    while (receivedCount < kWords) asm volatile("wfi");
    done = 1;
    for (;;) {}
}
