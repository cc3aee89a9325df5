// Vector table and reset handler for the test images that install exception handlers of their
// own (the board's start-up routes every exception to an endless loop). Slots 0-15 only: these
// images enable no peripheral interrupt. The main stack is the top of SRAM.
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

extern std::uint32_t __data_start__[], __data_end__[], __data_load__[], __bss_start__[], __bss_end__[];

using Vector = void (*)();
constexpr std::uint32_t kStackTop = SRAM_BASE + SRAM_SIZE;

[[gnu::section(".intvecs"), gnu::used]] extern const Vector g_pfnVectors[16] = {
    reinterpret_cast<Vector>(kStackTop),  //  0 initial main stack pointer
    ResetISR,                             //  1 reset
    NmiSR,                                //  2 NMI
    FaultISR,                             //  3 hard fault
    IntDefaultHandler,                    //  4 MemManage
    IntDefaultHandler,                    //  5 BusFault
    IntDefaultHandler,                    //  6 UsageFault
    nullptr,
    nullptr,
    nullptr,
    nullptr,            //  7-10 reserved
    IntDefaultHandler,  // 11 SVCall
    IntDefaultHandler,  // 12 debug monitor
    nullptr,            // 13 reserved
    IntDefaultHandler,  // 14 PendSV
    SysTick_Handler,    // 15 SysTick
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

}  // extern "C"
