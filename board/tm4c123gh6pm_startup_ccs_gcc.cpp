// Start-up of the TM4C123GH6PM images: vector table, start-up stack, reset handler and the
// handlers of every other exception. The chip keeps its reset clock and the table stays in flash.
#include <cstdint>

#include "board/regs/cpacr.h"
#include "board/startup_stack.h"

int main();

extern "C" {

[[noreturn]] void ResetISR();
[[noreturn]] void NmiSR();
[[noreturn]] void FaultISR();
[[noreturn]] void IntDefaultHandler();
void SysTick_Handler();  // the thread switcher's handler, for images that install it

// The SysTick slot holds the default handler unless the start-up is built with
// BOARD_SYSTICK_HANDLER naming the handler to install (board_switcher in board/CMakeLists.txt).
#ifndef BOARD_SYSTICK_HANDLER
#define BOARD_SYSTICK_HANDLER IntDefaultHandler
#endif

// The main stack grows down from the end of this block. It lies in the zero-initialised data
// with nothing to guard it. Its plain symbol name lets tools find its bounds in the image.
static constexpr int kStackWords = STARTUP_STACK_BYTES / sizeof(std::uint32_t);
alignas(8) static std::uint32_t pui32Stack[kStackWords] asm("pui32Stack");

using Vector                      = void (*)();
static constexpr int kVectorCount = 155;

// Exception number = slot; IRQ n is exception 16 + n. Reserved slots hold 0.
[[gnu::section(".intvecs"), gnu::used]] extern const Vector g_pfnVectors[kVectorCount] = {
    reinterpret_cast<Vector>(pui32Stack + kStackWords),  //   0 initial main stack pointer
    ResetISR,                                            //   1 reset
    NmiSR,                                               //   2 NMI
    FaultISR,                                            //   3 hard fault
    IntDefaultHandler,                                   //   4 MemManage: memory-management fault
    IntDefaultHandler,                                   //   5 BusFault: bus fault
    IntDefaultHandler,                                   //   6 UsageFault: usage fault
    nullptr,                                             //   7 reserved
    nullptr,                                             //   8 reserved
    nullptr,                                             //   9 reserved
    nullptr,                                             //  10 reserved
    IntDefaultHandler,                                   //  11 SVCall
    IntDefaultHandler,                                   //  12 DebugMon: debug monitor
    nullptr,                                             //  13 reserved
    IntDefaultHandler,                                   //  14 PendSV
    BOARD_SYSTICK_HANDLER,                               //  15 SysTick
    IntDefaultHandler,                                   //  16 IRQ 0 GPIO Port A
    IntDefaultHandler,                                   //  17 IRQ 1 GPIO Port B
    IntDefaultHandler,                                   //  18 IRQ 2 GPIO Port C
    IntDefaultHandler,                                   //  19 IRQ 3 GPIO Port D
    IntDefaultHandler,                                   //  20 IRQ 4 GPIO Port E
    IntDefaultHandler,                                   //  21 IRQ 5 UART0
    IntDefaultHandler,                                   //  22 IRQ 6 UART1
    IntDefaultHandler,                                   //  23 IRQ 7 SSI0
    IntDefaultHandler,                                   //  24 IRQ 8 I2C0
    IntDefaultHandler,                                   //  25 IRQ 9 PWM0 fault
    IntDefaultHandler,                                   //  26 IRQ 10 PWM0 generator 0
    IntDefaultHandler,                                   //  27 IRQ 11 PWM0 generator 1
    IntDefaultHandler,                                   //  28 IRQ 12 PWM0 generator 2
    IntDefaultHandler,                                   //  29 IRQ 13 QEI0
    IntDefaultHandler,                                   //  30 IRQ 14 ADC0 sequence 0
    IntDefaultHandler,                                   //  31 IRQ 15 ADC0 sequence 1
    IntDefaultHandler,                                   //  32 IRQ 16 ADC0 sequence 2
    IntDefaultHandler,                                   //  33 IRQ 17 ADC0 sequence 3
    IntDefaultHandler,                                   //  34 IRQ 18 Watchdog timers 0 and 1
    IntDefaultHandler,                                   //  35 IRQ 19 Timer 0A
    IntDefaultHandler,                                   //  36 IRQ 20 Timer 0B
    IntDefaultHandler,                                   //  37 IRQ 21 Timer 1A
    IntDefaultHandler,                                   //  38 IRQ 22 Timer 1B
    IntDefaultHandler,                                   //  39 IRQ 23 Timer 2A
    IntDefaultHandler,                                   //  40 IRQ 24 Timer 2B
    IntDefaultHandler,                                   //  41 IRQ 25 Analog comparator 0
    IntDefaultHandler,                                   //  42 IRQ 26 Analog comparator 1
    IntDefaultHandler,                                   //  43 IRQ 27 Analog comparator 2
    IntDefaultHandler,                                   //  44 IRQ 28 System control
    IntDefaultHandler,                                   //  45 IRQ 29 Flash memory and EEPROM control
    IntDefaultHandler,                                   //  46 IRQ 30 GPIO Port F
    IntDefaultHandler,                                   //  47 IRQ 31 GPIO Port G
    IntDefaultHandler,                                   //  48 IRQ 32 GPIO Port H
    IntDefaultHandler,                                   //  49 IRQ 33 UART2
    IntDefaultHandler,                                   //  50 IRQ 34 SSI1
    IntDefaultHandler,                                   //  51 IRQ 35 Timer 3A
    IntDefaultHandler,                                   //  52 IRQ 36 Timer 3B
    IntDefaultHandler,                                   //  53 IRQ 37 I2C1
    IntDefaultHandler,                                   //  54 IRQ 38 QEI1
    IntDefaultHandler,                                   //  55 IRQ 39 CAN0
    IntDefaultHandler,                                   //  56 IRQ 40 CAN1
    nullptr,                                             //  57 reserved
    nullptr,                                             //  58 reserved
    IntDefaultHandler,                                   //  59 IRQ 43 Hibernation module
    IntDefaultHandler,                                   //  60 IRQ 44 USB
    IntDefaultHandler,                                   //  61 IRQ 45 PWM0 generator 3
    IntDefaultHandler,                                   //  62 IRQ 46 uDMA software
    IntDefaultHandler,                                   //  63 IRQ 47 uDMA error
    IntDefaultHandler,                                   //  64 IRQ 48 ADC1 sequence 0
    IntDefaultHandler,                                   //  65 IRQ 49 ADC1 sequence 1
    IntDefaultHandler,                                   //  66 IRQ 50 ADC1 sequence 2
    IntDefaultHandler,                                   //  67 IRQ 51 ADC1 sequence 3
    nullptr,                                             //  68 reserved
    nullptr,                                             //  69 reserved
    IntDefaultHandler,                                   //  70 IRQ 54 GPIO Port J
    IntDefaultHandler,                                   //  71 IRQ 55 GPIO Port K
    IntDefaultHandler,                                   //  72 IRQ 56 GPIO Port L
    IntDefaultHandler,                                   //  73 IRQ 57 SSI2
    IntDefaultHandler,                                   //  74 IRQ 58 SSI3
    IntDefaultHandler,                                   //  75 IRQ 59 UART3
    IntDefaultHandler,                                   //  76 IRQ 60 UART4
    IntDefaultHandler,                                   //  77 IRQ 61 UART5
    IntDefaultHandler,                                   //  78 IRQ 62 UART6
    IntDefaultHandler,                                   //  79 IRQ 63 UART7
    nullptr,                                             //  80 reserved
    nullptr,                                             //  81 reserved
    nullptr,                                             //  82 reserved
    nullptr,                                             //  83 reserved
    IntDefaultHandler,                                   //  84 IRQ 68 I2C2
    IntDefaultHandler,                                   //  85 IRQ 69 I2C3
    IntDefaultHandler,                                   //  86 IRQ 70 Timer 4A
    IntDefaultHandler,                                   //  87 IRQ 71 Timer 4B
    nullptr,                                             //  88 reserved
    nullptr,                                             //  89 reserved
    nullptr,                                             //  90 reserved
    nullptr,                                             //  91 reserved
    nullptr,                                             //  92 reserved
    nullptr,                                             //  93 reserved
    nullptr,                                             //  94 reserved
    nullptr,                                             //  95 reserved
    nullptr,                                             //  96 reserved
    nullptr,                                             //  97 reserved
    nullptr,                                             //  98 reserved
    nullptr,                                             //  99 reserved
    nullptr,                                             // 100 reserved
    nullptr,                                             // 101 reserved
    nullptr,                                             // 102 reserved
    nullptr,                                             // 103 reserved
    nullptr,                                             // 104 reserved
    nullptr,                                             // 105 reserved
    nullptr,                                             // 106 reserved
    nullptr,                                             // 107 reserved
    IntDefaultHandler,                                   // 108 IRQ 92 Timer 5A
    IntDefaultHandler,                                   // 109 IRQ 93 Timer 5B
    IntDefaultHandler,                                   // 110 IRQ 94 Wide timer 0A
    IntDefaultHandler,                                   // 111 IRQ 95 Wide timer 0B
    IntDefaultHandler,                                   // 112 IRQ 96 Wide timer 1A
    IntDefaultHandler,                                   // 113 IRQ 97 Wide timer 1B
    IntDefaultHandler,                                   // 114 IRQ 98 Wide timer 2A
    IntDefaultHandler,                                   // 115 IRQ 99 Wide timer 2B
    IntDefaultHandler,                                   // 116 IRQ 100 Wide timer 3A
    IntDefaultHandler,                                   // 117 IRQ 101 Wide timer 3B
    IntDefaultHandler,                                   // 118 IRQ 102 Wide timer 4A
    IntDefaultHandler,                                   // 119 IRQ 103 Wide timer 4B
    IntDefaultHandler,                                   // 120 IRQ 104 Wide timer 5A
    IntDefaultHandler,                                   // 121 IRQ 105 Wide timer 5B
    IntDefaultHandler,                                   // 122 IRQ 106 FPU
    nullptr,                                             // 123 reserved
    nullptr,                                             // 124 reserved
    IntDefaultHandler,                                   // 125 IRQ 109 I2C4
    IntDefaultHandler,                                   // 126 IRQ 110 I2C5
    IntDefaultHandler,                                   // 127 IRQ 111 GPIO Port M
    IntDefaultHandler,                                   // 128 IRQ 112 GPIO Port N
    IntDefaultHandler,                                   // 129 IRQ 113 QEI2
    nullptr,                                             // 130 reserved
    nullptr,                                             // 131 reserved
    IntDefaultHandler,                                   // 132 IRQ 116 GPIO Port P0
    IntDefaultHandler,                                   // 133 IRQ 117 GPIO Port P1
    IntDefaultHandler,                                   // 134 IRQ 118 GPIO Port P2
    IntDefaultHandler,                                   // 135 IRQ 119 GPIO Port P3
    IntDefaultHandler,                                   // 136 IRQ 120 GPIO Port P4
    IntDefaultHandler,                                   // 137 IRQ 121 GPIO Port P5
    IntDefaultHandler,                                   // 138 IRQ 122 GPIO Port P6
    IntDefaultHandler,                                   // 139 IRQ 123 GPIO Port P7
    IntDefaultHandler,                                   // 140 IRQ 124 GPIO Port Q0
    IntDefaultHandler,                                   // 141 IRQ 125 GPIO Port Q1
    IntDefaultHandler,                                   // 142 IRQ 126 GPIO Port Q2
    IntDefaultHandler,                                   // 143 IRQ 127 GPIO Port Q3
    IntDefaultHandler,                                   // 144 IRQ 128 GPIO Port Q4
    IntDefaultHandler,                                   // 145 IRQ 129 GPIO Port Q5
    IntDefaultHandler,                                   // 146 IRQ 130 GPIO Port Q6
    IntDefaultHandler,                                   // 147 IRQ 131 GPIO Port Q7
    IntDefaultHandler,                                   // 148 IRQ 132 GPIO Port R
    IntDefaultHandler,                                   // 149 IRQ 133 GPIO Port S
    IntDefaultHandler,                                   // 150 IRQ 134 PWM1 generator 0
    IntDefaultHandler,                                   // 151 IRQ 135 PWM1 generator 1
    IntDefaultHandler,                                   // 152 IRQ 136 PWM1 generator 2
    IntDefaultHandler,                                   // 153 IRQ 137 PWM1 generator 3
    IntDefaultHandler,                                   // 154 IRQ 138 PWM1 fault
};

// Copies the initialised data, clears the zero-initialised data, enables the FPU and calls main.
// It is written in assembly because the stack lies inside the region it clears: the fill loop must
// keep pointer, limit and zero in registers and store nothing but the fill, and nothing of the
// handler may live on the stack across it. Being naked, the handler pushes nothing at all.
__attribute__((naked)) void ResetISR() {
    asm volatile(
        // for (d = __data_start__, s = __data_load__; d < __data_end__;) *d++ = *s++;
        "    ldr   r0, =__data_start__\n"
        "    ldr   r1, =__data_end__\n"
        "    ldr   r2, =__data_load__\n"
        "copy_loop:\n"
        "    cmp   r0, r1\n"
        "    bhs   copy_done\n"
        "    ldr   r3, [r2], #4\n"
        "    str   r3, [r0], #4\n"
        "    b     copy_loop\n"
        "copy_done:\n"
        // for (d = __bss_start__; d < __bss_end__;) *d++ = 0;
        "    ldr   r0, =__bss_start__\n"
        "    ldr   r1, =__bss_end__\n"
        "    movs  r2, #0\n"
        "zero_loop:\n"
        "    cmp   r0, r1\n"
        "    bhs   zero_done\n"
        "    str   r2, [r0], #4\n"
        "    b     zero_loop\n"
        "zero_done:\n"
        // CPACR |= CPACR_CP10_FULL | CPACR_CP11_FULL; then let the next instruction see it.
        "    ldr   r0, =%c[cpacr]\n"
        "    ldr   r1, [r0]\n"
        "    orr   r1, r1, %[fpu_full]\n"
        "    str   r1, [r0]\n"
        "    dsb\n"
        "    isb\n"
        // main();  Should it return, stay here: no return information survived the fill.
        "    bl    main\n"
        "main_returned:\n"
        "    b     main_returned\n"
        "    .ltorg\n"
        :
        : [cpacr] "i"(CPACR), [fpu_full] "i"(CPACR_CP10_FULL | CPACR_CP11_FULL));
}

// Each handler is a symbol and an address of its own (noipa keeps identical bodies from being
// folded into one), so a debugger or the simulator can tell where the processor stopped.
__attribute__((noipa)) void NmiSR() {
    for (;;) {}
}

__attribute__((noipa)) void FaultISR() {
    for (;;) {}
}

__attribute__((noipa)) void IntDefaultHandler() {
    for (;;) {}
}

}  // extern "C"
