#pragma once
// Memory layout shared by the differential-test harness image (harness.S) and the host side that
// fills its slots and reads its records. Plain defines: the assembler includes this file too.
//
// SRAM: the harness's own variables, then one record (header, data scratch, stream stack) that
// each stream's dump fills and the harness sends out through semihosting SYS_WRITE.

#define DT_VARS 0x20000000      // harness variables
#define DT_VAR_HANDLE 0x00      //   semihosting handle of the console
#define DT_VAR_INDEX 0x04       //   index of the stream now running
#define DT_VAR_HARNESS_SP 0x08  //   the harness's stack pointer while a stream runs

#define DT_RECORD 0x20000100   // the record of the stream now running
#define DT_HEADER_BYTES 0x100  //   its header, word offsets below
#define DT_SCRATCH 0x20000200  // data scratch, the target of every generated load and store
#define DT_SCRATCH_BYTES 0x400
#define DT_STACK 0x20000600  // the stream's stack region
#define DT_STACK_BYTES 0x200
#define DT_STREAM_SP 0x20000700  // the stream's SP at its start
#define DT_RECORD_BYTES (DT_HEADER_BYTES + DT_SCRATCH_BYTES + DT_STACK_BYTES)
#define DT_HARNESS_STACK_TOP 0x20008000

// Record header, byte offsets.
#define DT_REC_INDEX 0x00  // stream index
#define DT_REC_R0 0x04     // r0-r12
#define DT_REC_SP 0x38     // SP after the stream
#define DT_REC_APSR 0x3C   // MRS APSR: N Z C V Q and GE
#define DT_REC_S0 0x40     // s0-s31
#define DT_REC_FPSCR 0xC0
#define DT_REC_CONTROL 0xC4  // MRS CONTROL
#define DT_REC_FPCCR 0xC8
#define DT_REC_EXCEPTION 0xCC  // IPSR in the handler of the last exception the stream raised, 0 for none
#define DT_REC_CFSR 0xD0       // CFSR and HFSR as that handler found them
#define DT_REC_HFSR 0xD4
#define DT_REC_FAULT_PC 0xD8    // its stacked return address
#define DT_REC_EXCEPTIONS 0xDC  // how many exceptions the stream raised

// Flash: the initial state of each stream (DT_STATE_BYTES each), then one code slot per stream
// (DT_SLOT_BYTES each) that the host fills with a loader of r0-r12, the stream and a branch to
// the dump. The harness runs difftest_count streams.
#define DT_MAX_STREAMS 200
#define DT_SLOT_BYTES 512
#define DT_STATE_BYTES 256

// Initial state, byte offsets.
#define DT_ST_R0 0x00    // r0-r12, which the slot's loader loads
#define DT_ST_APSR 0x34  // written with MSR APSR_nzcvqg
#define DT_ST_S0 0x38    // s0-s31
#define DT_ST_FPSCR 0xB8
#define DT_ST_MEMSEED 0xBC  // xorshift32 seed that fills the data scratch and the stack region
#define DT_ST_CCR 0xC0      // CCR bits UNALIGN_TRP and DIV_0_TRP to set for the stream
