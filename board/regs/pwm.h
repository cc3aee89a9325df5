#pragma once
// PWM modules PWM0 and PWM1: four generators each, with two outputs (A and B) a generator, the
// eight outputs' enable and invert, interrupts, ADC triggers and the fault inputs.
#include <cstdint>

inline constexpr std::uint32_t PWM0_BASE = 0x40028000;
inline constexpr std::uint32_t PWM1_BASE = 0x40029000;

// NVIC interrupt numbers: each generator's and the fault's.
inline constexpr std::uint32_t PWM0_FAULT_IRQ = 9;
inline constexpr std::uint32_t PWM0_0_IRQ     = 10;
inline constexpr std::uint32_t PWM0_1_IRQ     = 11;
inline constexpr std::uint32_t PWM0_2_IRQ     = 12;
inline constexpr std::uint32_t PWM0_3_IRQ     = 45;
inline constexpr std::uint32_t PWM1_0_IRQ     = 134;
inline constexpr std::uint32_t PWM1_1_IRQ     = 135;
inline constexpr std::uint32_t PWM1_2_IRQ     = 136;
inline constexpr std::uint32_t PWM1_3_IRQ     = 137;
inline constexpr std::uint32_t PWM1_FAULT_IRQ = 138;

inline constexpr std::uint32_t PWMCTL      = 0x000;  // (R/W) master control: global update requests
inline constexpr std::uint32_t PWMSYNC     = 0x004;  // (R/W) time base sync: restarts generators' counters
inline constexpr std::uint32_t PWMENABLE   = 0x008;  // (R/W) output enable
inline constexpr std::uint32_t PWMINVERT   = 0x00C;  // (R/W) output inversion
inline constexpr std::uint32_t PWMFAULT    = 0x010;  // (R/W) output fault behaviour
inline constexpr std::uint32_t PWMINTEN    = 0x014;  // (R/W) interrupt enable
inline constexpr std::uint32_t PWMRIS      = 0x018;  // (RO) raw interrupt status
inline constexpr std::uint32_t PWMISC      = 0x01C;  // (R/W1C) interrupt status and clear
inline constexpr std::uint32_t PWMSTATUS   = 0x020;  // (RO) fault condition status
inline constexpr std::uint32_t PWMFAULTVAL = 0x024;  // (R/W) output values on a fault
inline constexpr std::uint32_t PWMENUPD    = 0x028;  // (R/W) when PWMENABLE's changes take effect
inline constexpr std::uint32_t PWMPP       = 0xFC0;  // (RO) peripheral properties

inline constexpr unsigned PWM_GENERATORS = 4;
inline constexpr unsigned PWM_OUTPUTS    = 8;  // MnPWM0..7: generator n's A and B are outputs 2n and 2n+1

// Generator n's registers: PWMnCTL at PWM_GEN(n) + PWMnCTL, and so on.
inline constexpr std::uint32_t PWM_GEN(unsigned n) { return 0x040 + 0x40 * n; }
inline constexpr std::uint32_t PWMnCTL       = 0x00;  // (R/W) control
inline constexpr std::uint32_t PWMnINTEN     = 0x04;  // (R/W) interrupt and trigger enable
inline constexpr std::uint32_t PWMnRIS       = 0x08;  // (RO) raw interrupt status
inline constexpr std::uint32_t PWMnISC       = 0x0C;  // (R/W1C) interrupt status and clear
inline constexpr std::uint32_t PWMnLOAD      = 0x10;  // (R/W) load: the counter's top
inline constexpr std::uint32_t PWMnCOUNT     = 0x14;  // (RO) the counter
inline constexpr std::uint32_t PWMnCMPA      = 0x18;  // (R/W) compare A
inline constexpr std::uint32_t PWMnCMPB      = 0x1C;  // (R/W) compare B
inline constexpr std::uint32_t PWMnGENA      = 0x20;  // (R/W) generator A's actions
inline constexpr std::uint32_t PWMnGENB      = 0x24;  // (R/W) generator B's actions
inline constexpr std::uint32_t PWMnDBCTL     = 0x28;  // (R/W) dead-band control
inline constexpr std::uint32_t PWMnDBRISE    = 0x2C;  // (R/W) dead-band rising-edge delay
inline constexpr std::uint32_t PWMnDBFALL    = 0x30;  // (R/W) dead-band falling-edge delay
inline constexpr std::uint32_t PWMnFLTSRC0   = 0x34;  // (R/W) fault source 0
inline constexpr std::uint32_t PWMnFLTSRC1   = 0x38;  // (R/W) fault source 1
inline constexpr std::uint32_t PWMnMINFLTPER = 0x3C;  // (R/W) minimum fault period
// Generator n's fault registers: PWMnFLTSEN at PWM_GEN_FAULT(n) + PWMnFLTSEN, and so on.
inline constexpr std::uint32_t PWM_GEN_FAULT(unsigned n) { return 0x800 + 0x80 * n; }
inline constexpr std::uint32_t PWMnFLTSEN   = 0x00;  // (R/W) fault pin logic sense
inline constexpr std::uint32_t PWMnFLTSTAT0 = 0x04;  // (R/W1C) fault status 0
inline constexpr std::uint32_t PWMnFLTSTAT1 = 0x08;  // (R/W1C) fault status 1

// PWMCTL and PWMSYNC: generator n's bit n.
inline constexpr std::uint32_t PWMCTL_GLOBALSYNC(unsigned n) { return 1u << n; }
inline constexpr std::uint32_t PWMSYNC_SYNC(unsigned n) { return 1u << n; }
inline constexpr std::uint32_t PWM_GENERATOR_BITS = 0xFu;
inline constexpr std::uint32_t PWM_OUTPUT_BITS    = 0xFFu;

// PWMINTEN, PWMRIS, PWMISC
inline constexpr std::uint32_t PWMINT_PWM(unsigned n) { return 1u << n; }  // generator n
inline constexpr std::uint32_t PWMINT_FAULT_ALL = 0xFu << 16;              // INTFAULT0..3

// PWMENUPD: two bits an output.
inline constexpr unsigned PWMENUPD_SHIFT(unsigned output) { return 2 * output; }
inline constexpr std::uint32_t PWMENUPD_M = 0x3;

// Update modes of the two-bit fields (PWMENUPD, PWMnCTL's GENAUPD, GENBUPD, DB*UPD).
inline constexpr std::uint32_t PWM_UPD_IMMEDIATE = 0x0;
inline constexpr std::uint32_t PWM_UPD_LOCAL     = 0x2;  // when the counter is next 0
inline constexpr std::uint32_t PWM_UPD_GLOBAL    = 0x3;  // at the next 0 after PWMCTL asks for it

// PWMnCTL
inline constexpr std::uint32_t PWMnCTL_ENABLE     = 1u << 0;
inline constexpr std::uint32_t PWMnCTL_MODE       = 1u << 1;  // 0 count down, 1 count up and down
inline constexpr std::uint32_t PWMnCTL_DEBUG      = 1u << 2;  // counts on while the core is halted
inline constexpr std::uint32_t PWMnCTL_LOADUPD    = 1u << 3;  // 0 locally, 1 globally synchronised
inline constexpr std::uint32_t PWMnCTL_CMPAUPD    = 1u << 4;
inline constexpr std::uint32_t PWMnCTL_CMPBUPD    = 1u << 5;
inline constexpr unsigned PWMnCTL_GENAUPD_SHIFT   = 6;
inline constexpr unsigned PWMnCTL_GENBUPD_SHIFT   = 8;
inline constexpr unsigned PWMnCTL_DBCTLUPD_SHIFT  = 10;
inline constexpr unsigned PWMnCTL_DBRISEUPD_SHIFT = 12;
inline constexpr unsigned PWMnCTL_DBFALLUPD_SHIFT = 14;
inline constexpr std::uint32_t PWMnCTL_FLTSRC     = 1u << 16;
inline constexpr std::uint32_t PWMnCTL_MINFLTPER  = 1u << 17;
inline constexpr std::uint32_t PWMnCTL_LATCH      = 1u << 18;
inline constexpr std::uint32_t PWMnCTL_WRITABLE   = 0x7FFFF;

// PWMnINTEN, PWMnRIS, PWMnISC: the counter's events; PWMnINTEN's trigger bits are 8 above.
inline constexpr std::uint32_t PWMn_CNTZERO       = 1u << 0;  // the counter is 0
inline constexpr std::uint32_t PWMn_CNTLOAD       = 1u << 1;  // the counter is LOAD
inline constexpr std::uint32_t PWMn_CMPAU         = 1u << 2;  // the counter is CMPA counting up
inline constexpr std::uint32_t PWMn_CMPAD         = 1u << 3;  // ... counting down
inline constexpr std::uint32_t PWMn_CMPBU         = 1u << 4;
inline constexpr std::uint32_t PWMn_CMPBD         = 1u << 5;
inline constexpr std::uint32_t PWMn_EVENTS        = 0x3F;
inline constexpr unsigned PWMnINTEN_TR_SHIFT      = 8;  // TRCNTZERO .. TRCMPBD: the ADC trigger on that event
inline constexpr std::uint32_t PWMnINTEN_WRITABLE = PWMn_EVENTS | PWMn_EVENTS << PWMnINTEN_TR_SHIFT;

inline constexpr std::uint32_t PWMn_COUNTER_M = 0xFFFF;  // LOAD, COUNT, CMPA, CMPB are 16 bits

// PWMnGENA, PWMnGENB: two bits an event, in the order of the event bits above.
inline constexpr unsigned PWMnGEN_ACTZERO_SHIFT  = 0;
inline constexpr unsigned PWMnGEN_ACTLOAD_SHIFT  = 2;
inline constexpr unsigned PWMnGEN_ACTCMPAU_SHIFT = 4;
inline constexpr unsigned PWMnGEN_ACTCMPAD_SHIFT = 6;
inline constexpr unsigned PWMnGEN_ACTCMPBU_SHIFT = 8;
inline constexpr unsigned PWMnGEN_ACTCMPBD_SHIFT = 10;
inline constexpr std::uint32_t PWMnGEN_ACT_M     = 0x3;
inline constexpr std::uint32_t PWMnGEN_WRITABLE  = 0xFFF;
inline constexpr std::uint32_t PWM_ACT_NONE      = 0x0;
inline constexpr std::uint32_t PWM_ACT_INVERT    = 0x1;
inline constexpr std::uint32_t PWM_ACT_LOW       = 0x2;
inline constexpr std::uint32_t PWM_ACT_HIGH      = 0x3;

// PWMnDBCTL, PWMnDBRISE, PWMnDBFALL
inline constexpr std::uint32_t PWMnDBCTL_ENABLE = 1u << 0;
inline constexpr std::uint32_t PWMnDB_DELAY_M   = 0xFFF;  // 12 bits of PWM clocks

inline constexpr std::uint32_t PWMnFLTSRC0_WRITABLE   = 0x3;   // FAULT0, FAULT1
inline constexpr std::uint32_t PWMnFLTSRC1_WRITABLE   = 0xFF;  // DCMP0..7
inline constexpr std::uint32_t PWMnMINFLTPER_WRITABLE = 0xFFFF;
inline constexpr std::uint32_t PWMnFLTSEN_WRITABLE    = 0x3;

// PWMPP: four generators, one fault input, extended synchronisation and fault handling.
inline constexpr std::uint32_t PWMPP_RESET = 0x00000314;
