#pragma once
// System control block of the Cortex-M4F core (system control space) and its floating-point
// context registers. The SysTick timer (systick.h) and CPACR (cpacr.h) live in the same space.
#include <cstdint>

inline constexpr std::uint32_t SCS_BASE = 0xE000E000;  // system control space, 4 KB
inline constexpr std::uint32_t SCS_SIZE = 0x1000;

inline constexpr std::uint32_t NVIC_EN0     = 0xE000E100;  // (R/W) interrupt set enable 0-4, one bit an IRQ
inline constexpr std::uint32_t NVIC_DIS0    = 0xE000E180;  // (R/W) interrupt clear enable 0-4
inline constexpr std::uint32_t NVIC_PEND0   = 0xE000E200;  // (R/W) interrupt set pending 0-4
inline constexpr std::uint32_t NVIC_UNPEND0 = 0xE000E280;  // (R/W) interrupt clear pending 0-4
inline constexpr std::uint32_t NVIC_PRI0    = 0xE000E400;  // (R/W) interrupt priority 0-34, a byte an IRQ
inline constexpr unsigned NVIC_IRQ_WORDS    = 5;           // 139 IRQ lines in five words of bits
inline constexpr unsigned NVIC_PRI_WORDS    = 35;

inline constexpr std::uint32_t CPUID  = 0xE000ED00;  // (RO) processor identification
inline constexpr std::uint32_t ICSR   = 0xE000ED04;  // (R/W) interrupt control and state
inline constexpr std::uint32_t VTOR   = 0xE000ED08;  // (R/W) vector table offset
inline constexpr std::uint32_t AIRCR  = 0xE000ED0C;  // (R/W) application interrupt and reset control
inline constexpr std::uint32_t SCR    = 0xE000ED10;  // (R/W) system control
inline constexpr std::uint32_t CCR    = 0xE000ED14;  // (R/W) configuration and control
inline constexpr std::uint32_t SHPR1  = 0xE000ED18;  // (R/W) system handler priority 1-3
inline constexpr std::uint32_t SHPR2  = 0xE000ED1C;
inline constexpr std::uint32_t SHPR3  = 0xE000ED20;
inline constexpr std::uint32_t SHCSR  = 0xE000ED24;  // (R/W) system handler control and state
inline constexpr std::uint32_t CFSR   = 0xE000ED28;  // (R/W1C) configurable fault status
inline constexpr std::uint32_t HFSR   = 0xE000ED2C;  // (R/W1C) hard fault status
inline constexpr std::uint32_t MMFAR  = 0xE000ED34;  // (R/W) memory management fault address
inline constexpr std::uint32_t BFAR   = 0xE000ED38;  // (R/W) bus fault address
inline constexpr std::uint32_t FPCCR  = 0xE000EF34;  // (R/W) floating-point context control
inline constexpr std::uint32_t FPCAR  = 0xE000EF38;  // (R/W) floating-point context address
inline constexpr std::uint32_t FPDSCR = 0xE000EF3C;  // (R/W) floating-point default status control

inline constexpr std::uint32_t CPUID_CORTEX_M4_R0P1 = 0x410FC241;

inline constexpr std::uint32_t ICSR_VECTACTIVE_MASK   = 0x1FF;     // active exception number
inline constexpr std::uint32_t ICSR_VECTPENDING_SHIFT = 12;        // highest pending exception number
inline constexpr std::uint32_t ICSR_PENDSTCLR         = 1u << 25;  // clear pending SysTick
inline constexpr std::uint32_t ICSR_PENDSTSET         = 1u << 26;  // set pending SysTick / reads pending
inline constexpr std::uint32_t ICSR_PENDSVCLR         = 1u << 27;  // clear pending PendSV
inline constexpr std::uint32_t ICSR_PENDSVSET         = 1u << 28;  // set pending PendSV / reads pending

inline constexpr std::uint32_t AIRCR_VECTKEY       = 0x05FAu << 16;  // write key
inline constexpr std::uint32_t AIRCR_VECTKEY_MASK  = 0xFFFFu << 16;
inline constexpr std::uint32_t AIRCR_VECTKEYSTAT   = 0xFA05u << 16;  // reads back
inline constexpr std::uint32_t AIRCR_PRIGROUP_MASK = 7u << 8;

inline constexpr std::uint32_t VTOR_TBLOFF_MASK = 0xFFFFFC00;  // table offset, 1 KB aligned

inline constexpr std::uint32_t CCR_NONBASETHRDENA = 1u << 0;  // Thread mode entered with exceptions active
inline constexpr std::uint32_t CCR_USERSETMPEND   = 1u << 1;  // unprivileged STIR writes
inline constexpr std::uint32_t CCR_UNALIGN_TRP    = 1u << 3;  // trap unaligned word and halfword accesses
inline constexpr std::uint32_t CCR_DIV_0_TRP      = 1u << 4;  // trap division by 0
inline constexpr std::uint32_t CCR_BFHFNMIGN      = 1u << 8;  // ignore bus faults at priority -1 and -2
inline constexpr std::uint32_t CCR_STKALIGN       = 1u << 9;  // 8-byte aligned exception frames
inline constexpr std::uint32_t CCR_RESET          = CCR_STKALIGN;

inline constexpr std::uint32_t CFSR_IACCVIOL   = 1u << 0;   // instruction access violation (execute-never region)
inline constexpr std::uint32_t CFSR_MMARVALID  = 1u << 7;   // MMFAR holds the faulting address
inline constexpr std::uint32_t CFSR_PRECISERR  = 1u << 9;   // precise data bus error
inline constexpr std::uint32_t CFSR_UNSTKERR   = 1u << 11;  // bus error unstacking on exception return
inline constexpr std::uint32_t CFSR_STKERR     = 1u << 12;  // bus error stacking on exception entry
inline constexpr std::uint32_t CFSR_BFARVALID  = 1u << 15;  // BFAR holds the faulting address
inline constexpr std::uint32_t CFSR_UNDEFINSTR = 1u << 16;  // undefined instruction
inline constexpr std::uint32_t CFSR_INVSTATE   = 1u << 17;  // invalid state (Thumb bit clear)
inline constexpr std::uint32_t CFSR_INVPC      = 1u << 18;  // invalid EXC_RETURN
inline constexpr std::uint32_t CFSR_NOCP       = 1u << 19;  // coprocessor (FPU) access denied
inline constexpr std::uint32_t CFSR_IBUSERR    = 1u << 8;   // instruction fetch bus error
inline constexpr std::uint32_t HFSR_FORCED     = 1u << 30;  // a configurable fault escalated

inline constexpr std::uint32_t FPCCR_ASPEN           = 1u << 31;  // FP context active sets CONTROL.FPCA
inline constexpr std::uint32_t FPCCR_LSPEN           = 1u << 30;  // lazy state preservation
inline constexpr std::uint32_t FPCCR_LAZY_STATE_MASK = 0x1FF;     // LSPACT, USER, THREAD, HFRDY, MMRDY, BFRDY, MONRDY
inline constexpr std::uint32_t FPCCR_RESET           = FPCCR_ASPEN | FPCCR_LSPEN;
inline constexpr std::uint32_t FPCAR_ADDRESS_MASK    = ~7u;         // 8-byte aligned frame address
inline constexpr std::uint32_t FPDSCR_MASK           = 0x07C00000;  // AHP, DN, FZ, RMode defaults

// Exception numbers (vector table slots).
inline constexpr unsigned EXC_NMI        = 2;
inline constexpr unsigned EXC_HARDFAULT  = 3;
inline constexpr unsigned EXC_MEMMANAGE  = 4;
inline constexpr unsigned EXC_BUSFAULT   = 5;
inline constexpr unsigned EXC_USAGEFAULT = 6;
inline constexpr unsigned EXC_SVCALL     = 11;
inline constexpr unsigned EXC_PENDSV     = 14;
inline constexpr unsigned EXC_SYSTICK    = 15;
