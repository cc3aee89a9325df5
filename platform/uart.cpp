#include "platform/uart.h"

#include "board/reg.h"
#include "board/regs/uart.h"
#include "platform/interrupt.h"

namespace {

constexpr std::uint32_t kConfigMask = UARTLCRH_WLEN_MASK | UARTLCRH_STP2 | UARTLCRH_PEN | UARTLCRH_EPS | UARTLCRH_SPS;
constexpr std::uint32_t kFractionBits = 6;  // UARTFBRD counts 1/64ths
constexpr std::uint32_t kSamplesPerBit = 16;
constexpr std::uint32_t kSamplesPerBitHighSpeed = 8;
constexpr std::uint32_t kFlowControlBits = UARTCTL_CTSEN | UARTCTL_RTSEN;
constexpr std::int32_t kNoCharacter = -1;

// Each UART's base and its interrupt.
struct UartInterrupt {
    std::uint32_t base;
    std::uint32_t interrupt;
};
constexpr UartInterrupt kUartInterrupts[] = {
    {UART0_BASE, INT_UART0}, {UART1_BASE, INT_UART1}, {UART2_BASE, INT_UART2}, {UART3_BASE, INT_UART3},
    {UART4_BASE, INT_UART4}, {UART5_BASE, INT_UART5}, {UART6_BASE, INT_UART6}, {UART7_BASE, INT_UART7},
};

}  // namespace

void UARTConfigSetExpClk(std::uint32_t base, std::uint32_t uartClock, std::uint32_t baud, std::uint32_t config) {
    // Off, and the FIFOs flushed, while the line changes; a byte still shifting out ends first.
    while (reg::read(base + UARTFR) & UARTFR_BUSY) {}
    reg::clearBits(base + UARTLCRH, UARTLCRH_FEN);
    reg::clearBits(base + UARTCTL, UARTCTL_UARTEN | UARTCTL_TXE | UARTCTL_RXE);

    // A baud rate above what 16x sampling reaches needs 8x sampling.
    std::uint32_t samples = kSamplesPerBit;
    if (baud * kSamplesPerBit > uartClock) {
        samples = kSamplesPerBitHighSpeed;
        reg::setBits(base + UARTCTL, UARTCTL_HSE);
    } else {
        reg::clearBits(base + UARTCTL, UARTCTL_HSE);
    }

    // Divisor uartClock / (samples x baud) in 1/64ths, rounded to the nearest. The doubled
    // 1/64ths stay within 32 bits for any clock below 268 MHz; the chip runs at 80 MHz at most.
    const std::uint32_t doubled = uartClock * ((2u << kFractionBits) / samples) / baud;
    const std::uint32_t divisor = (doubled + 1) / 2;
    reg::write(base + UARTIBRD, (divisor >> kFractionBits) & UARTIBRD_MASK);
    reg::write(base + UARTFBRD, divisor & UARTFBRD_MASK);
    // The divisors take effect with this write, so it comes after them.
    reg::write(base + UARTLCRH, (config & kConfigMask) | UARTLCRH_FEN);

    reg::setBits(base + UARTCTL, UARTCTL_UARTEN | UARTCTL_TXE | UARTCTL_RXE);
}

bool UARTCharsAvail(std::uint32_t base) { return (reg::read(base + UARTFR) & UARTFR_RXFE) == 0; }

std::int32_t UARTCharGet(std::uint32_t base) {
    while (reg::read(base + UARTFR) & UARTFR_RXFE) {}  // wait for a received character
    return static_cast<std::int32_t>(reg::read(base + UARTDR));
}

void UARTCharPut(std::uint32_t base, unsigned char data) {
    while (reg::read(base + UARTFR) & UARTFR_TXFF) {}  // wait for room in the transmit FIFO
    reg::write(base + UARTDR, data);
}

bool UARTCharPutNonBlocking(std::uint32_t base, unsigned char data) {
    if (!UARTSpaceAvail(base)) return false;
    reg::write(base + UARTDR, data);
    return true;
}

std::int32_t UARTCharGetNonBlocking(std::uint32_t base) {
    if (!UARTCharsAvail(base)) return kNoCharacter;
    return static_cast<std::int32_t>(reg::read(base + UARTDR));
}

bool UARTSpaceAvail(std::uint32_t base) { return (reg::read(base + UARTFR) & UARTFR_TXFF) == 0; }

void UARTFIFOEnable(std::uint32_t base) { reg::setBits(base + UARTLCRH, UARTLCRH_FEN); }

void UARTFIFODisable(std::uint32_t base) { reg::clearBits(base + UARTLCRH, UARTLCRH_FEN); }

void UARTFIFOLevelSet(std::uint32_t base, std::uint32_t txLevel, std::uint32_t rxLevel) {
    reg::write(base + UARTIFLS, (txLevel | rxLevel) & UARTIFLS_MASK);
}

void UARTIntEnable(std::uint32_t base, std::uint32_t flags) { reg::setBits(base + UARTIM, flags & UARTINT_ALL); }

void UARTIntDisable(std::uint32_t base, std::uint32_t flags) { reg::clearBits(base + UARTIM, flags & UARTINT_ALL); }

std::uint32_t UARTIntStatus(std::uint32_t base, bool masked) { return reg::read(base + (masked ? UARTMIS : UARTRIS)); }

void UARTIntClear(std::uint32_t base, std::uint32_t flags) { reg::write(base + UARTICR, flags & UARTINT_ALL); }

void UARTIntRegister(std::uint32_t base, void (*handler)()) {
    for (const UartInterrupt& u : kUartInterrupts)
        if (u.base == base) {
            IntRegister(u.interrupt, handler);
            IntEnable(u.interrupt);
        }
}

void UARTFlowControlSet(std::uint32_t base, std::uint32_t mode) {
    reg::write(base + UARTCTL, (reg::read(base + UARTCTL) & ~kFlowControlBits) | (mode & kFlowControlBits));
}

void UARTClockSourceSet(std::uint32_t base, std::uint32_t source) {
    reg::write(base + UARTCC, source & UARTCC_CS_MASK);
}

void UARTDMAEnable(std::uint32_t base, std::uint32_t flags) {
    reg::setBits(base + UARTDMACTL, flags & UARTDMACTL_MASK);
}

void UARTDMADisable(std::uint32_t base, std::uint32_t flags) {
    reg::clearBits(base + UARTDMACTL, flags & UARTDMACTL_MASK);
}
