// One fault of the kind selected on pins PB3-PB0 (read once at start), with the board's start-up,
// so that the processor ends in FaultISR (or, for the supervisor call and PendSV, in
// IntDefaultHandler).
#include <cstdint>

#include "board/reg.h"
#include "board/regs/cpacr.h"
#include "board/regs/gpio.h"
#include "board/regs/scb.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"

enum FaultKind : std::uint32_t {
    kUndefinedInstruction = 1,
    kUnmappedLoad = 2,
    kFlashStore = 3,
    kFpuDisabled = 4,
    kUnclockedPort = 5,
    kExcReturnInThreadMode = 6,
    kSupervisorCall = 7,
    kUnclockedUart = 8,
    kPendSv = 9,
    kMaskedSupervisorCall = 10,
    kUartBeforeReady = 11,
};

extern "C" {
volatile float fpOperand = 1.5f;
std::uint32_t faultKind;
}

constexpr std::uint32_t kPortB = GPIO_PORT_BIT(1);
constexpr std::uint32_t kSelectPins = 0x0F;  // PB3-PB0
constexpr std::uint32_t kUnmappedAddress = 0x30000000;
constexpr std::uint32_t kFlashAddress = 0x00000100;

int main() {
    reg::setBits(SYSCTL_BASE + RCGCGPIO, kPortB);
    while (!(reg::read(SYSCTL_BASE + PRGPIO) & kPortB)) {}  // wait for Port B to be ready
    reg::write(GPIO_PORTB_BASE + GPIODEN, kSelectPins);
    faultKind = reg::read(GPIO_PORTB_BASE + GPIODATA_ALL) & kSelectPins;

    switch (faultKind) {
    case kUndefinedInstruction: asm volatile("udf #0"); break;
    case kUnmappedLoad: reg::read(kUnmappedAddress); break;
    case kFlashStore: asm volatile("str %0, [%1]" ::"r"(0), "r"(kFlashAddress) : "memory"); break;
    case kFpuDisabled:
        reg::write(CPACR, 0);
        asm volatile("dsb\n isb" ::: "memory");
        fpOperand = fpOperand * 2.0f;
        break;
    case kUnclockedPort: reg::read(GPIO_PORTC_BASE + GPIODATA_ALL); break;
    case kExcReturnInThreadMode: asm volatile("ldr r0, =0xFFFFFFF9\n bx r0" ::: "r0"); break;
    case kSupervisorCall: asm volatile("svc #0"); break;
    case kUnclockedUart: reg::read(UART0_BASE + UARTFR); break;
    case kPendSv: reg::write(ICSR, ICSR_PENDSVSET); break;
    case kMaskedSupervisorCall: asm volatile("cpsid i\n svc #0" ::: "memory"); break;
    case kUartBeforeReady: {
        // UARTFR read by the instruction right after the store that starts UART0's clock,
        // before the clock has settled.
        std::uint32_t flags;
        asm volatile("str %1, [%2]\n ldr %0, [%3]"
                     : "=&r"(flags)
                     : "r"(RCGCUART_R0), "r"(SYSCTL_BASE + RCGCUART), "r"(UART0_BASE + UARTFR)
                     : "memory");
        break;
    }
    default: break;
    }
    for (;;) {}
}
