// Vector table and reset handler for the test images that install exception handlers of their
// own (the board's start-up routes every exception to an endless loop): the system exceptions
// and the first eight interrupt lines. A handler an image does not define goes to
// IntDefaultHandler. The main stack is the top of SRAM.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/cpacr.h"
#include "board/regs/memory_map.h"

int main();

extern "C" {

[[noreturn]] void ResetISR();
[[noreturn]] void NmiSR();
void FaultISR();  // weak: an image may replace it
[[noreturn]] void IntDefaultHandler();
void SysTick_Handler();  // each image provides it
// Weak: an image defines the ones it uses.
void MemManage_Handler();
void BusFault_Handler();
void UsageFault_Handler();
void SVC_Handler();
void PendSV_Handler();
void IRQ0_Handler();
void IRQ1_Handler();
void IRQ2_Handler();
void IRQ3_Handler();
void IRQ4_Handler();
void IRQ5_Handler();
void IRQ6_Handler();
void IRQ7_Handler();

extern std::uint32_t __data_start__[], __data_end__[], __data_load__[], __bss_start__[], __bss_end__[];

using Vector = void (*)();
constexpr std::uint32_t kStackTop = SRAM_BASE + SRAM_SIZE;

[[gnu::section(".intvecs"), gnu::used]] extern const Vector g_pfnVectors[24] = {
    reinterpret_cast<Vector>(kStackTop),  //  0 initial main stack pointer
    ResetISR,                             //  1 reset
    NmiSR,                                //  2 NMI
    FaultISR,                             //  3 hard fault
    MemManage_Handler,                    //  4 MemManage
    BusFault_Handler,                     //  5 BusFault
    UsageFault_Handler,                   //  6 UsageFault
    nullptr,                              //  7 reserved
    nullptr,                              //  8 reserved
    nullptr,                              //  9 reserved
    nullptr,                              // 10 reserved
    SVC_Handler,                          // 11 SVCall
    IntDefaultHandler,                    // 12 debug monitor
    nullptr,                              // 13 reserved
    PendSV_Handler,                       // 14 PendSV
    SysTick_Handler,                      // 15 SysTick
    IRQ0_Handler,                         // 16 IRQ 0
    IRQ1_Handler,                         // 17 IRQ 1
    IRQ2_Handler,                         // 18 IRQ 2
    IRQ3_Handler,                         // 19 IRQ 3
    IRQ4_Handler,                         // 20 IRQ 4
    IRQ5_Handler,                         // 21 IRQ 5
    IRQ6_Handler,                         // 22 IRQ 6
    IRQ7_Handler,                         // 23 IRQ 7
};

// The stack is outside the data, so plain loops do: copy .data, clear .bss, enable the FPU.
void ResetISR() {
    for (std::uint32_t *d = __data_start__, *s = __data_load__; d < __data_end__;) *d++ = *s++;
    for (std::uint32_t* d = __bss_start__; d < __bss_end__;) *d++ = 0;
    reg::setBits(CPACR, CPACR_CP10_FULL | CPACR_CP11_FULL);
    asm volatile("dsb\n isb" ::: "memory");
    main();
    for (;;) {}
}

__attribute__((noipa)) void NmiSR() {
    for (;;) {}
}

__attribute__((noipa, weak)) void FaultISR() {
    for (;;) {}
}

__attribute__((noipa)) void IntDefaultHandler() {
    for (;;) {}
}

#define DEFAULT_HANDLER(name) \
    __attribute__((noipa, weak)) void name() { IntDefaultHandler(); }
DEFAULT_HANDLER(MemManage_Handler)
DEFAULT_HANDLER(BusFault_Handler)
DEFAULT_HANDLER(UsageFault_Handler)
DEFAULT_HANDLER(SVC_Handler)
DEFAULT_HANDLER(PendSV_Handler)
DEFAULT_HANDLER(IRQ0_Handler)
DEFAULT_HANDLER(IRQ1_Handler)
DEFAULT_HANDLER(IRQ2_Handler)
DEFAULT_HANDLER(IRQ3_Handler)
DEFAULT_HANDLER(IRQ4_Handler)
DEFAULT_HANDLER(IRQ5_Handler)
DEFAULT_HANDLER(IRQ6_Handler)
DEFAULT_HANDLER(IRQ7_Handler)

}  // extern "C"
