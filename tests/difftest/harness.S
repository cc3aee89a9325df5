/* The differential test's harness: runs the generated streams the host placed in its slots, one
   after the other, and sends each stream's record (registers, flags, FP registers, FPSCR,
   CONTROL, FPCCR, the exception it raised, the data scratch and the stream's stack) to the
   console through semihosting SYS_WRITE, then exits through SYS_EXIT. The same image runs on the
   reference emulator and on the simulator's core, so both produce the same byte stream when the
   cores agree.

   Every exception goes to one handler. It records the exception number, CFSR, HFSR and the
   stacked return address, clears the fault status, and returns to the dump with the IT bits of
   the stacked xPSR cleared: the rest of the stream is skipped and its registers are recorded as
   the exception left them. */
#include "harness_layout.h"

    .syntax unified
    .thumb

    /* System control block registers, as the datasheet names them. */
    .equ CCR, 0xE000ED14
    .equ CCR_UNALIGN_TRP, 1 << 3
    .equ CCR_DIV_0_TRP, 1 << 4
    .equ SHCSR, 0xE000ED24
    .equ SHCSR_FAULTS_ENABLED, (1 << 16) | (1 << 17) | (1 << 18)  /* MEMFAULTENA, BUSFAULTENA, USGFAULTENA */
    .equ CFSR, 0xE000ED28
    .equ HFSR, 0xE000ED2C
    .equ CPACR, 0xE000ED88
    .equ CPACR_CP10_CP11_FULL, 0xF << 20
    .equ FPCCR, 0xE000EF34
    .equ FPCCR_ASPEN_LSPEN, (1 << 31) | (1 << 30)  /* the reset value: automatic, lazy FP stacking */

    /* Semihosting operations and the exit reason. */
    .equ SYS_OPEN, 0x01
    .equ SYS_WRITE, 0x05
    .equ SYS_EXIT, 0x18
    .equ ADP_Stopped_ApplicationExit, 0x20026
    .equ OPEN_MODE_WRITE, 4

    /* The exception frame: stacked return address and xPSR. */
    .equ FRAME_PC, 24
    .equ FRAME_XPSR, 28
    .equ XPSR_IT_BITS, 0x0600FC00

    .section .intvecs, "a"
    .word DT_HARNESS_STACK_TOP
    .word ResetISR
    .rept 14                          /* NMI to SysTick */
    .word ExceptionISR
    .endr

    .text
    .thumb_func
    .global ResetISR
ResetISR:
    ldr r0, =CPACR
    ldr r1, [r0]
    orr r1, r1, #CPACR_CP10_CP11_FULL
    str r1, [r0]
    ldr r0, =SHCSR
    ldr r1, [r0]
    orr r1, r1, #SHCSR_FAULTS_ENABLED
    str r1, [r0]
    dsb
    isb
    /* The console's handle. */
    movs r0, #SYS_OPEN
    adr r1, open_block
    bkpt 0xAB
    ldr r4, =DT_VARS
    str r0, [r4, #DT_VAR_HANDLE]
    movs r5, #0                       /* r5: index of the stream */
next_stream:
    ldr r0, =difftest_count
    ldr r0, [r0]
    cmp r5, r0
    bhs all_done
    str r5, [r4, #DT_VAR_INDEX]
    ldr r6, =difftest_states
    add r6, r6, r5, lsl #8            /* r6: the stream's initial state */
    .if DT_STATE_BYTES != 256
    .error "the state table is indexed by a shift of 8"
    .endif

    /* A fresh header: the index, everything else 0. */
    ldr r0, =DT_RECORD
    str r5, [r0], #4
    movs r1, #0
    movs r2, #(DT_HEADER_BYTES / 4 - 1)
1:  str r1, [r0], #4
    subs r2, r2, #1
    bne 1b

    /* The data scratch and the stack region from the stream's xorshift32 seed. */
    ldr r1, [r6, #DT_ST_MEMSEED]
    movs r2, #((DT_SCRATCH_BYTES + DT_STACK_BYTES) / 4)
1:  eor r1, r1, r1, lsl #13
    eor r1, r1, r1, lsr #17
    eor r1, r1, r1, lsl #5
    str r1, [r0], #4
    subs r2, r2, #1
    bne 1b

    /* The stream's alignment and divide-by-zero traps. */
    ldr r0, =CCR
    ldr r1, [r0]
    bic r1, r1, #(CCR_UNALIGN_TRP | CCR_DIV_0_TRP)
    ldr r2, [r6, #DT_ST_CCR]
    orr r1, r1, r2
    str r1, [r0]
    dsb
    isb

    /* FPCCR as at reset: what an earlier stream's exception left in its ready bits goes. */
    ldr r0, =FPCCR
    ldr r1, =FPCCR_ASPEN_LSPEN
    str r1, [r0]

    /* FP registers, FPSCR and the flags; the slot's loader loads r0-r12. */
    add r0, r6, #DT_ST_S0
    vldm r0, {s0-s31}
    ldr r0, [r6, #DT_ST_FPSCR]
    vmsr fpscr, r0
    ldr r0, [r6, #DT_ST_APSR]
    msr APSR_nzcvqg, r0
    clrex
    ldr r0, =difftest_slots
    add r0, r0, r5, lsl #9
    .if DT_SLOT_BYTES != 512
    .error "the slots are indexed by a shift of 9"
    .endif
    orr r0, r0, #1
    mov r1, sp
    str r1, [r4, #DT_VAR_HARNESS_SP]
    ldr r1, =DT_STREAM_SP
    mov sp, r1
    bx r0

/* Each slot ends in a branch here. r0-r12, the flags and SP are the stream's. */
    .thumb_func
    .global difftest_dump
difftest_dump:
    push {r0-r12}
    mrs r0, apsr
    ldr r1, =DT_RECORD
    str r0, [r1, #DT_REC_APSR]
    add r0, r1, #DT_REC_R0
    pop {r2-r8}                       /* the stream's r0-r6 */
    stm r0!, {r2-r8}
    pop {r2-r7}                       /* r7-r12 */
    stm r0!, {r2-r7}
    mov r0, sp
    str r0, [r1, #DT_REC_SP]
    add r0, r1, #DT_REC_S0
    vstm r0, {s0-s31}
    vmrs r0, fpscr
    str r0, [r1, #DT_REC_FPSCR]
    mrs r0, control
    str r0, [r1, #DT_REC_CONTROL]
    ldr r0, =FPCCR
    ldr r0, [r0]
    str r0, [r1, #DT_REC_FPCCR]

    ldr r4, =DT_VARS
    ldr r0, [r4, #DT_VAR_HARNESS_SP]
    mov sp, r0
    ldr r0, [r4, #DT_VAR_HANDLE]
    ldr r2, =DT_RECORD_BYTES
    push {r0, r1, r2}                 /* SYS_WRITE's block: handle, buffer, length */
    movs r0, #SYS_WRITE
    mov r1, sp
    bkpt 0xAB
    add sp, sp, #12
    ldr r5, [r4, #DT_VAR_INDEX]
    adds r5, r5, #1
    b next_stream

all_done:
    movs r0, #SYS_EXIT
    ldr r1, =ADP_Stopped_ApplicationExit
    bkpt 0xAB
    b all_done

/* Any exception the stream raised. Uses only the registers the frame restores. */
    .thumb_func
ExceptionISR:
    ldr r0, =DT_RECORD
    mrs r1, ipsr
    str r1, [r0, #DT_REC_EXCEPTION]
    ldr r2, =CFSR
    ldr r1, [r2]
    str r1, [r0, #DT_REC_CFSR]
    str r1, [r2]                      /* write-one-to-clear */
    ldr r2, =HFSR
    ldr r1, [r2]
    str r1, [r0, #DT_REC_HFSR]
    str r1, [r2]
    ldr r1, [r0, #DT_REC_EXCEPTIONS]
    adds r1, r1, #1
    str r1, [r0, #DT_REC_EXCEPTIONS]
    ldr r1, [sp, #FRAME_PC]
    str r1, [r0, #DT_REC_FAULT_PC]
    ldr r1, =difftest_dump
    bic r1, r1, #1
    str r1, [sp, #FRAME_PC]
    ldr r1, [sp, #FRAME_XPSR]
    ldr r2, =XPSR_IT_BITS
    bic r1, r1, r2
    str r1, [sp, #FRAME_XPSR]
    bx lr

    .align 2
open_block:
    .word console_name, OPEN_MODE_WRITE, 3
console_name:
    .asciz ":tt"
    .ltorg

/* Filled by the host. */
    .section .rodata.difftest, "a"
    .align 2
    .global difftest_count
difftest_count:
    .word 0
    .global difftest_states
    .align 8
difftest_states:
    .space DT_MAX_STREAMS * DT_STATE_BYTES
    .section .text.difftest_slots, "ax"
    .global difftest_slots
    .align 9
difftest_slots:
    .space DT_MAX_STREAMS * DT_SLOT_BYTES
