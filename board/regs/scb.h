#pragma once
// System control space of the Cortex-M4F core (0xE000E000): the NVIC, the system control block,
// the MPU, the core debug registers and the floating-point context registers. The SysTick timer
// (systick.h) and CPACR (cpacr.h) live in the same space.
#include <cstdint>

inline constexpr std::uint32_t SCS_BASE = 0xE000E000;  // system control space, 4 KB
inline constexpr std::uint32_t SCS_SIZE = 0x1000;

inline constexpr std::uint32_t ICTR  = 0xE000E004;  // (RO) interrupt controller type
inline constexpr std::uint32_t ACTLR = 0xE000E008;  // (R/W) auxiliary control

inline constexpr std::uint32_t NVIC_EN0     = 0xE000E100;  // (R/W) interrupt set enable 0-4, one bit an IRQ
inline constexpr std::uint32_t NVIC_DIS0    = 0xE000E180;  // (R/W) interrupt clear enable 0-4
inline constexpr std::uint32_t NVIC_PEND0   = 0xE000E200;  // (R/W) interrupt set pending 0-4
inline constexpr std::uint32_t NVIC_UNPEND0 = 0xE000E280;  // (R/W) interrupt clear pending 0-4
inline constexpr std::uint32_t NVIC_ACTIVE0 = 0xE000E300;  // (RO) interrupt active bit 0-4
inline constexpr std::uint32_t NVIC_PRI0    = 0xE000E400;  // (R/W) interrupt priority 0-34, a byte an IRQ
inline constexpr unsigned NVIC_IRQ_WORDS    = 5;           // 139 IRQ lines in five words of bits
inline constexpr unsigned NVIC_PRI_WORDS    = 35;
inline constexpr unsigned NVIC_IRQ_LINES    = 139;

inline constexpr std::uint32_t CPUID       = 0xE000ED00;  // (RO) processor identification
inline constexpr std::uint32_t ICSR        = 0xE000ED04;  // (R/W) interrupt control and state
inline constexpr std::uint32_t VTOR        = 0xE000ED08;  // (R/W) vector table offset
inline constexpr std::uint32_t AIRCR       = 0xE000ED0C;  // (R/W) application interrupt and reset control
inline constexpr std::uint32_t SCR         = 0xE000ED10;  // (R/W) system control
inline constexpr std::uint32_t CCR         = 0xE000ED14;  // (R/W) configuration and control
inline constexpr std::uint32_t SHPR1       = 0xE000ED18;  // (R/W) system handler priority 1-3, a byte a handler
inline constexpr std::uint32_t SHPR2       = 0xE000ED1C;
inline constexpr std::uint32_t SHPR3       = 0xE000ED20;
inline constexpr std::uint32_t SHCSR       = 0xE000ED24;  // (R/W) system handler control and state
inline constexpr std::uint32_t CFSR        = 0xE000ED28;  // (R/W1C) configurable fault status (MMFSR, BFSR, UFSR)
inline constexpr std::uint32_t HFSR        = 0xE000ED2C;  // (R/W1C) hard fault status
inline constexpr std::uint32_t DFSR        = 0xE000ED30;  // (R/W1C) debug fault status
inline constexpr std::uint32_t MMFAR       = 0xE000ED34;  // (R/W) memory management fault address
inline constexpr std::uint32_t BFAR        = 0xE000ED38;  // (R/W) bus fault address
inline constexpr std::uint32_t AFSR        = 0xE000ED3C;  // (R/W) auxiliary fault status
inline constexpr std::uint32_t ID_PFR0     = 0xE000ED40;  // (RO) processor feature 0; ID_PFR1 .. ID_ISAR4 follow
inline constexpr std::uint32_t ID_ISAR4    = 0xE000ED70;  // (RO) the last of the CPUID feature registers
inline constexpr std::uint32_t MPU_TYPE    = 0xE000ED90;  // (RO) MPU type
inline constexpr std::uint32_t MPU_CTRL    = 0xE000ED94;  // (R/W) MPU control
inline constexpr std::uint32_t MPU_RNR     = 0xE000ED98;  // (R/W) MPU region number
inline constexpr std::uint32_t MPU_RBAR    = 0xE000ED9C;  // (R/W) MPU region base address
inline constexpr std::uint32_t MPU_RASR    = 0xE000EDA0;  // (R/W) MPU region attribute and size
inline constexpr std::uint32_t MPU_RASR_A3 = 0xE000EDB8;  // last of the RBAR/RASR aliases from 0xE000EDA4
inline constexpr std::uint32_t DHCSR       = 0xE000EDF0;  // (R/W) debug halting control and status
inline constexpr std::uint32_t DCRSR       = 0xE000EDF4;  // (WO) debug core register selector
inline constexpr std::uint32_t DCRDR       = 0xE000EDF8;  // (R/W) debug core register data
inline constexpr std::uint32_t DEMCR       = 0xE000EDFC;  // (R/W) debug exception and monitor control
inline constexpr std::uint32_t STIR        = 0xE000EF00;  // (WO) software trigger interrupt
inline constexpr std::uint32_t FPCCR       = 0xE000EF34;  // (R/W) floating-point context control
inline constexpr std::uint32_t FPCAR       = 0xE000EF38;  // (R/W) floating-point context address
inline constexpr std::uint32_t FPDSCR      = 0xE000EF3C;  // (R/W) floating-point default status control
inline constexpr std::uint32_t MVFR0       = 0xE000EF40;  // (RO) media and FP feature 0
inline constexpr std::uint32_t MVFR1       = 0xE000EF44;  // (RO) media and FP feature 1
inline constexpr std::uint32_t MVFR2       = 0xE000EF48;  // (RO) media and FP feature 2
inline constexpr std::uint32_t SCS_PID4    = 0xE000EFD0;  // (RO) peripheral and component identification,
inline constexpr std::uint32_t SCS_CID3    = 0xE000EFFC;  //      PID4-PID7, PID0-PID3, CID0-CID3

inline constexpr std::uint32_t CPUID_CORTEX_M4_R0P1 = 0x410FC241;
inline constexpr std::uint32_t ICTR_INTLINESNUM     = 4;  // (4 + 1) * 32 lines decoded

inline constexpr std::uint32_t ACTLR_MASK = 0x307;  // DISMCYCINT, DISDEFWBUF, DISFOLD, DISFPCA, DISOOFP

inline constexpr std::uint32_t ICSR_VECTACTIVE_MASK   = 0x1FF;     // active exception number
inline constexpr std::uint32_t ICSR_RETTOBASE         = 1u << 11;  // one active exception only
inline constexpr std::uint32_t ICSR_VECTPENDING_SHIFT = 12;        // highest pending exception number
inline constexpr std::uint32_t ICSR_ISRPENDING        = 1u << 22;  // an interrupt line is pending
inline constexpr std::uint32_t ICSR_PENDSTCLR         = 1u << 25;  // clear pending SysTick
inline constexpr std::uint32_t ICSR_PENDSTSET         = 1u << 26;  // set pending SysTick / reads pending
inline constexpr std::uint32_t ICSR_PENDSVCLR         = 1u << 27;  // clear pending PendSV
inline constexpr std::uint32_t ICSR_PENDSVSET         = 1u << 28;  // set pending PendSV / reads pending
inline constexpr std::uint32_t ICSR_NMIPENDSET        = 1u << 31;  // set pending NMI / reads pending

inline constexpr std::uint32_t AIRCR_VECTCLRACTIVE  = 1u << 1;        // clear active state (debug only)
inline constexpr std::uint32_t AIRCR_SYSRESETREQ    = 1u << 2;        // request a system reset
inline constexpr std::uint32_t AIRCR_VECTKEY        = 0x05FAu << 16;  // write key
inline constexpr std::uint32_t AIRCR_VECTKEY_MASK   = 0xFFFFu << 16;
inline constexpr std::uint32_t AIRCR_VECTKEYSTAT    = 0xFA05u << 16;  // reads back
inline constexpr std::uint32_t AIRCR_PRIGROUP_SHIFT = 8;
inline constexpr std::uint32_t AIRCR_PRIGROUP_MASK  = 7u << 8;

inline constexpr std::uint32_t SCR_SEVONPEND = 1u << 4;  // a newly pending exception sets the WFE event

inline constexpr std::uint32_t VTOR_TBLOFF_MASK = 0xFFFFFC00;  // table offset, 1 KB aligned

inline constexpr std::uint32_t SCR_MASK = 0x16;  // SLEEPONEXIT, SLEEPDEEP, SEVONPEND

inline constexpr std::uint32_t CCR_NONBASETHRDENA = 1u << 0;  // Thread mode entered with exceptions active
inline constexpr std::uint32_t CCR_USERSETMPEND   = 1u << 1;  // unprivileged STIR writes
inline constexpr std::uint32_t CCR_UNALIGN_TRP    = 1u << 3;  // trap unaligned word and halfword accesses
inline constexpr std::uint32_t CCR_DIV_0_TRP      = 1u << 4;  // trap division by 0
inline constexpr std::uint32_t CCR_BFHFNMIGN      = 1u << 8;  // ignore bus faults at priority -1 and -2
inline constexpr std::uint32_t CCR_STKALIGN       = 1u << 9;  // 8-byte aligned exception frames
inline constexpr std::uint32_t CCR_RESET          = CCR_STKALIGN;

inline constexpr std::uint32_t SHCSR_MEMFAULTACT    = 1u << 0;  // active bits of the system handlers
inline constexpr std::uint32_t SHCSR_BUSFAULTACT    = 1u << 1;
inline constexpr std::uint32_t SHCSR_USGFAULTACT    = 1u << 3;
inline constexpr std::uint32_t SHCSR_SVCALLACT      = 1u << 7;
inline constexpr std::uint32_t SHCSR_MONITORACT     = 1u << 8;
inline constexpr std::uint32_t SHCSR_PENDSVACT      = 1u << 10;
inline constexpr std::uint32_t SHCSR_SYSTICKACT     = 1u << 11;
inline constexpr std::uint32_t SHCSR_USGFAULTPENDED = 1u << 12;  // pending bits
inline constexpr std::uint32_t SHCSR_MEMFAULTPENDED = 1u << 13;
inline constexpr std::uint32_t SHCSR_BUSFAULTPENDED = 1u << 14;
inline constexpr std::uint32_t SHCSR_SVCALLPENDED   = 1u << 15;
inline constexpr std::uint32_t SHCSR_MEMFAULTENA    = 1u << 16;  // the configurable fault handlers enabled
inline constexpr std::uint32_t SHCSR_BUSFAULTENA    = 1u << 17;
inline constexpr std::uint32_t SHCSR_USGFAULTENA    = 1u << 18;

// CFSR: MemManage status in bits 7:0, BusFault in 15:8, UsageFault in 31:16.
inline constexpr std::uint32_t CFSR_IACCVIOL    = 1u << 0;   // instruction access violation (execute-never region)
inline constexpr std::uint32_t CFSR_DACCVIOL    = 1u << 1;   // data access violation
inline constexpr std::uint32_t CFSR_MUNSTKERR   = 1u << 3;   // MemManage fault unstacking
inline constexpr std::uint32_t CFSR_MSTKERR     = 1u << 4;   // MemManage fault stacking
inline constexpr std::uint32_t CFSR_MLSPERR     = 1u << 5;   // MemManage fault in lazy FP state preservation
inline constexpr std::uint32_t CFSR_MMARVALID   = 1u << 7;   // MMFAR holds the faulting address
inline constexpr std::uint32_t CFSR_IBUSERR     = 1u << 8;   // instruction fetch bus error
inline constexpr std::uint32_t CFSR_PRECISERR   = 1u << 9;   // precise data bus error
inline constexpr std::uint32_t CFSR_IMPRECISERR = 1u << 10;  // imprecise data bus error
inline constexpr std::uint32_t CFSR_UNSTKERR    = 1u << 11;  // bus error unstacking on exception return
inline constexpr std::uint32_t CFSR_STKERR      = 1u << 12;  // bus error stacking on exception entry
inline constexpr std::uint32_t CFSR_LSPERR      = 1u << 13;  // bus error in lazy FP state preservation
inline constexpr std::uint32_t CFSR_BFARVALID   = 1u << 15;  // BFAR holds the faulting address
inline constexpr std::uint32_t CFSR_UNDEFINSTR  = 1u << 16;  // undefined instruction
inline constexpr std::uint32_t CFSR_INVSTATE    = 1u << 17;  // invalid state (Thumb bit clear)
inline constexpr std::uint32_t CFSR_INVPC       = 1u << 18;  // invalid EXC_RETURN
inline constexpr std::uint32_t CFSR_NOCP        = 1u << 19;  // coprocessor access denied or absent
inline constexpr std::uint32_t CFSR_UNALIGNED   = 1u << 24;  // unaligned access
inline constexpr std::uint32_t CFSR_DIVBYZERO   = 1u << 25;  // division by zero
inline constexpr std::uint32_t CFSR_MMFSR_MASK  = 0x000000FF;
inline constexpr std::uint32_t CFSR_BFSR_MASK   = 0x0000FF00;
inline constexpr std::uint32_t CFSR_UFSR_MASK   = 0xFFFF0000;
inline constexpr std::uint32_t HFSR_VECTTBL     = 1u << 1;   // bus fault reading the vector table
inline constexpr std::uint32_t HFSR_FORCED      = 1u << 30;  // a configurable fault escalated
inline constexpr std::uint32_t HFSR_DEBUGEVT    = 1u << 31;  // a debug event without a debugger
inline constexpr std::uint32_t DFSR_HALTED      = 1u << 0;
inline constexpr std::uint32_t DFSR_BKPT        = 1u << 1;  // a BKPT instruction
inline constexpr std::uint32_t DFSR_DWTTRAP     = 1u << 2;
inline constexpr std::uint32_t DFSR_VCATCH      = 1u << 3;
inline constexpr std::uint32_t DFSR_EXTERNAL    = 1u << 4;

inline constexpr std::uint32_t MPU_TYPE_DREGION_8   = 8u << 8;  // eight unified regions
inline constexpr std::uint32_t MPU_CTRL_MASK        = 0x7;      // ENABLE, HFNMIENA, PRIVDEFENA
inline constexpr std::uint32_t MPU_RNR_MASK         = 0x7;
inline constexpr std::uint32_t MPU_RBAR_ADDR_MASK   = 0xFFFFFFE0;
inline constexpr std::uint32_t MPU_RBAR_VALID       = 1u << 4;  // a write selects the region in bits 3:0
inline constexpr std::uint32_t MPU_RBAR_REGION_MASK = 0xF;
inline constexpr std::uint32_t MPU_RASR_MASK        = 0x173FFF3F;  // XN, AP, TEX, S, C, B, SRD, SIZE, ENABLE

inline constexpr std::uint32_t DHCSR_DBGKEY = 0xA05Fu << 16;
inline constexpr std::uint32_t DEMCR_MASK   = 0x010F07F1;  // TRCENA, MON_*, VC_* vector catches
inline constexpr std::uint32_t DEMCR_TRCENA = 1u << 24;    // enables the DWT and the ITM

inline constexpr std::uint32_t STIR_INTID_MASK = 0x1FF;

inline constexpr std::uint32_t FPCCR_ASPEN           = 1u << 31;  // FP context active sets CONTROL.FPCA
inline constexpr std::uint32_t FPCCR_LSPEN           = 1u << 30;  // lazy state preservation
inline constexpr std::uint32_t FPCCR_LSPACT          = 1u << 0;   // lazy state preservation active
inline constexpr std::uint32_t FPCCR_USER            = 1u << 1;   // stacked in Thread mode unprivileged
inline constexpr std::uint32_t FPCCR_THREAD          = 1u << 3;   // stacked in Thread mode
inline constexpr std::uint32_t FPCCR_HFRDY           = 1u << 4;   // the handlers below could be pended then
inline constexpr std::uint32_t FPCCR_MMRDY           = 1u << 5;
inline constexpr std::uint32_t FPCCR_BFRDY           = 1u << 6;
inline constexpr std::uint32_t FPCCR_MONRDY          = 1u << 8;
inline constexpr std::uint32_t FPCCR_LAZY_STATE_MASK = 0x17B;  // LSPACT, USER, THREAD, HFRDY, MMRDY, BFRDY, MONRDY
inline constexpr std::uint32_t FPCCR_RESET           = FPCCR_ASPEN | FPCCR_LSPEN;
inline constexpr std::uint32_t FPCAR_ADDRESS_MASK    = ~7u;         // 8-byte aligned frame address
inline constexpr std::uint32_t FPDSCR_MASK           = 0x07C00000;  // AHP, DN, FZ, RMode defaults

// Exception numbers (vector table slots).
inline constexpr unsigned EXC_RESET      = 1;
inline constexpr unsigned EXC_NMI        = 2;
inline constexpr unsigned EXC_HARDFAULT  = 3;
inline constexpr unsigned EXC_MEMMANAGE  = 4;
inline constexpr unsigned EXC_BUSFAULT   = 5;
inline constexpr unsigned EXC_USAGEFAULT = 6;
inline constexpr unsigned EXC_SVCALL     = 11;
inline constexpr unsigned EXC_DEBUGMON   = 12;
inline constexpr unsigned EXC_PENDSV     = 14;
inline constexpr unsigned EXC_SYSTICK    = 15;
inline constexpr unsigned EXC_IRQ0       = 16;  // IRQ n is exception 16 + n

// Priority bytes (SHPR, NVIC_PRI): the M4 here implements the top three bits of each.
inline constexpr std::uint32_t PRI_IMPLEMENTED = 0xE0;
