// One fault of the kind selected on pins PB4-PB0 (read once at start), with the board's start-up,
// so that the processor ends in FaultISR (or, for the supervisor call, PendSV and the faults whose
// own handler is enabled, in IntDefaultHandler), or locks up.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/cpacr.h"
#include "board/regs/gpio.h"
#include "board/regs/scb.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"
#include "tests/images/fault_kinds.h"

extern "C" {
// Volatile, so that the multiplication is done at run time by floating-point instructions and not
// folded by the compiler.
volatile float fpOperand = 1.5f;
std::uint32_t faultKind;
// Starts at 1 so that the 0 stored after an untrapped divide can be told from no store at all.
std::uint32_t divideResult = 1;
std::uint32_t unalignedResult;
}

constexpr std::uint32_t kPortB = GPIO_PORT_BIT(1);
constexpr std::uint32_t kSelectPins = 0x1F;  // PB4-PB0
constexpr std::uint32_t kUnmappedAddress = 0x30000000;
constexpr std::uint32_t kFlashAddress = 0x00000100;
constexpr std::uint32_t kPeripheralCode = GPIO_PORTB_BASE;  // a peripheral page: never executable
constexpr std::uint32_t kUnalignedSram = 0x20004002;
constexpr std::uint32_t kOddSram = 0x20004001;
constexpr std::uint32_t kUnalignedFlash = 0x00000102;
constexpr std::uint32_t kUnalignedPeripheral = GPIO_PORTB_BASE + GPIODATA_ALL + 2;
constexpr std::uint32_t kReservedGpioOffset = 0x800;  // no register between GPIODMACTL and the identification registers

// Reads the selection, then runs one case. A case that raises no fault, or whose exception
// returns, ends in the endless loop at the bottom.
int main() {
    reg::setBits(SYSCTL_BASE + RCGCGPIO, kPortB);
    while (!(reg::read(SYSCTL_BASE + PRGPIO) & kPortB)) {}  // wait for Port B to be ready
    // The pins must be enabled as digital before the read below, or their levels would not show in
    // GPIODATA.
    reg::write(GPIO_PORTB_BASE + GPIODEN, kSelectPins);
    faultKind = reg::read(GPIO_PORTB_BASE + GPIODATA_ALL) & kSelectPins;

    switch (faultKind) {
    case kUndefinedInstruction: asm volatile("udf #0"); break;
    case kUnmappedLoad: reg::read(kUnmappedAddress); break;
    case kFlashStore: asm volatile("str %0, [%1]" ::"r"(0), "r"(kFlashAddress) : "memory"); break;
    case kFpuDisabled:
        reg::write(CPACR, 0);
        // The barriers make the CPACR write take effect before the floating-point access that
        // follows.
        asm volatile("dsb\n isb" ::: "memory");
        fpOperand = fpOperand * 2.0f;
        break;
    case kUnclockedPort: reg::read(GPIO_PORTC_BASE + GPIODATA_ALL); break;
    // This value means an exception return only in Handler mode. In Thread mode it is an ordinary
    // branch to an address that can't be executed.
    case kExcReturnInThreadMode: asm volatile("ldr r0, =0xFFFFFFF9\n bx r0" ::: "r0"); break;
    case kSupervisorCall: asm volatile("svc #0"); break;
    case kUnclockedUart: reg::read(UART0_BASE + UARTFR); break;
    case kPendSv: reg::write(ICSR, ICSR_PENDSVSET); break;
    // With PRIMASK set the supervisor call can't be taken at its own priority, so it escalates to
    // HardFault.
    case kMaskedSupervisorCall: asm volatile("cpsid i\n svc #0" ::: "memory"); break;
    case kUartBeforeReady: {
        // UARTFR read by the instruction right after the store that starts UART0's clock,
        // before the clock has settled.
        std::uint32_t flags;
        // Both instructions share one asm statement so that the compiler can't put anything
        // between the store and the load.
        asm volatile("str %1, [%2]\n ldr %0, [%3]"
                     : "=&r"(flags)
                     : "r"(RCGCUART_R0), "r"(SYSCTL_BASE + RCGCUART), "r"(UART0_BASE + UARTFR)
                     : "memory");
        break;
    }
    case kBreakpoint: asm volatile("bkpt #0"); break;
    // The processor has only the floating-point coprocessors, 10 and 11, so an access to number 0
    // is a usage fault.
    case kAbsentCoprocessor: asm volatile("mcr p0, 0, r0, c0, c0, 0"); break;
    // Only the trap bit differs between the two divide cases. Without it UDIV by zero gives 0, so
    // kind 22 divides 22 by 0 and divideResult goes from 1 to 0.
    case kDivideByZeroTrapped: reg::setBits(CCR, CCR_DIV_0_TRP); [[fallthrough]];
    case kDivideByZeroUntrapped: {
        std::uint32_t quotient = faultKind;
        asm volatile("udiv %0, %0, %1" : "+r"(quotient) : "r"(0));
        divideResult = quotient;
        break;
    }
    case kUsageFaultHandler:
        // Once enabled, the usage fault goes to its own vector instead of escalating to HardFault.
        reg::setBits(SHCSR, SHCSR_USGFAULTENA);
        asm volatile("udf #0");
        break;
    case kBusFaultHandler:
        reg::setBits(SHCSR, SHCSR_BUSFAULTENA);
        reg::read(kUnmappedAddress);
        break;
    // Bit 0 keeps the processor in Thumb state, so the fault comes from the instruction fetch and
    // not from an invalid state.
    case kExecuteNever: asm volatile("bx %0" ::"r"(kPeripheralCode | 1)); break;
    // FAULTMASK raises the priority to that of HardFault, so the undefined instruction has no
    // handler it can enter and the processor locks up.
    case kFaultmaskSet: asm volatile("cpsid f\n udf #0" ::: "memory"); break;
    case kVectorTableUnmapped:
        // Pending PendSV, exception 14, makes the processor fetch a vector from 0x30000000 + 4 *
        // 14 = 0x30000038. That fails, and so does the fetch of the HardFault vector from the same
        // table.
        reg::write(VTOR, kUnmappedAddress);
        reg::write(ICSR, ICSR_PENDSVSET);
        break;
    case kUnprivilegedScsRead:
        // Bit 0 of CONTROL drops Thread mode to unprivileged, and the ISB makes this hold for the
        // read of CPUID, which then ends in a bus fault.
        asm volatile("msr control, %0\n isb" ::"r"(1) : "memory");
        reg::read(CPUID);
        break;
    // STRD, LDRD, LDM and STM need word alignment whatever UNALIGN_TRP says, so the four cases
    // from here leave CCR alone.
    case kUnalignedStrd: asm volatile("strd %0, %0, [%1]" ::"r"(0), "r"(kUnalignedSram) : "memory"); break;
    case kUnalignedLdm: asm volatile("ldm %0, {r1, r2}" ::"r"(kUnalignedSram) : "r1", "r2", "memory"); break;
    case kUnalignedLdrdFromFlash:
        asm volatile("ldrd r1, r2, [%0]" ::"r"(kUnalignedFlash) : "r1", "r2", "memory");
        break;
    case kUnalignedStmToPeripheral:
        asm volatile("movs r1, #0\n movs r2, #0\n stm %0, {r1, r2}" ::"r"(kUnalignedPeripheral) : "r1", "r2", "memory");
        break;
    case kUnalignedLdrTrapped:
        // A plain LDR or STRH may be unaligned in SRAM unless this bit is set, so both trapped
        // cases set it first.
        reg::setBits(CCR, CCR_UNALIGN_TRP);
        asm volatile("ldr r1, [%0]" ::"r"(kOddSram) : "r1", "memory");
        break;
    case kUnalignedStrhTrapped:
        reg::setBits(CCR, CCR_UNALIGN_TRP);
        asm volatile("strh %0, [%1]" ::"r"(0), "r"(kOddSram) : "memory");
        break;
    case kUnalignedLdrUntrapped: {
        // The word that starts at the second byte of the first.
        reg::write(kOddSram - 1, 0x44332211);
        // SRAM now holds the bytes 11 22 33 44 55 66 77 88 from 0x20004000. The load at 0x20004001
        // takes 22 33 44 55, so little-endian unalignedResult becomes 0x55443322.
        reg::write(kOddSram + 3, 0x88776655);
        std::uint32_t value;
        asm volatile("ldr %0, [%1]" : "=r"(value) : "r"(kOddSram) : "memory");
        unalignedResult = value;
        break;
    }
    case kSystemReset:
        reg::write(SHPR3, 0xE0000000);  // a setting the reset must undo
        // AIRCR ignores a write without the key. After the reset main runs again and reads the
        // pins anew, so an unchanged selection comes back here.
        reg::write(AIRCR, AIRCR_VECTKEY | AIRCR_SYSRESETREQ);
        asm volatile("dsb" ::: "memory");
        break;
    case kReservedGpioRead: reg::read(GPIO_PORTB_BASE + kReservedGpioOffset); break;
    default: break;
    }
    for (;;) {}
}
