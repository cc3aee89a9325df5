// A reset vector without the Thumb bit, under a vector table of its own: the core leaves reset
// with EPSR.T clear, so its first instruction faults (INVSTATE, escalated to HardFault), and the
// HardFault handler, whose vector is valid, runs.
//
// The table is written in assembly: the reset entry names a plain label at ResetISR's first
// instruction, not the function symbol, so the linker leaves bit 0 of it clear.
asm(R"(
    .section .intvecs, "a"
    .word 0x20008000            @  0 initial main stack pointer
    .word resetEntry            @  1 reset, without the Thumb bit
    .word HardFault_Handler     @  2 NMI
    .word HardFault_Handler     @  3 hard fault

    .text
    .thumb
    .global ResetISR
    .type ResetISR, %function
ResetISR:
resetEntry:
    b     ResetISR
    .size ResetISR, . - ResetISR

    .global HardFault_Handler
    .type HardFault_Handler, %function
HardFault_Handler:
    b     HardFault_Handler
    .size HardFault_Handler, . - HardFault_Handler
)");
