#pragma once
// General-purpose timers: Timer 0-5 (16/32-bit) and Wide Timer 0-5 (32/64-bit), one register
// layout for both. Each module has two halves, Timer A and Timer B, used apart (split) or
// concatenated into one counter that Timer A's registers control.
#include <cstdint>

inline constexpr std::uint32_t TIMER0_BASE  = 0x40030000;
inline constexpr std::uint32_t TIMER1_BASE  = 0x40031000;
inline constexpr std::uint32_t TIMER2_BASE  = 0x40032000;
inline constexpr std::uint32_t TIMER3_BASE  = 0x40033000;
inline constexpr std::uint32_t TIMER4_BASE  = 0x40034000;
inline constexpr std::uint32_t TIMER5_BASE  = 0x40035000;
inline constexpr std::uint32_t WTIMER0_BASE = 0x40036000;
inline constexpr std::uint32_t WTIMER1_BASE = 0x40037000;
inline constexpr std::uint32_t WTIMER2_BASE = 0x4004C000;
inline constexpr std::uint32_t WTIMER3_BASE = 0x4004D000;
inline constexpr std::uint32_t WTIMER4_BASE = 0x4004E000;
inline constexpr std::uint32_t WTIMER5_BASE = 0x4004F000;

// GPIOPCTL function code of every timer's CCP pins (TnCCP0 for Timer A, TnCCP1 for Timer B).
inline constexpr std::uint32_t GPIOPCTL_CCP = 7;

// NVIC interrupt numbers: one for each half.
inline constexpr std::uint32_t TIMER0A_IRQ  = 19;
inline constexpr std::uint32_t TIMER0B_IRQ  = 20;
inline constexpr std::uint32_t TIMER1A_IRQ  = 21;
inline constexpr std::uint32_t TIMER1B_IRQ  = 22;
inline constexpr std::uint32_t TIMER2A_IRQ  = 23;
inline constexpr std::uint32_t TIMER2B_IRQ  = 24;
inline constexpr std::uint32_t TIMER3A_IRQ  = 35;
inline constexpr std::uint32_t TIMER3B_IRQ  = 36;
inline constexpr std::uint32_t TIMER4A_IRQ  = 70;
inline constexpr std::uint32_t TIMER4B_IRQ  = 71;
inline constexpr std::uint32_t TIMER5A_IRQ  = 92;
inline constexpr std::uint32_t TIMER5B_IRQ  = 93;
inline constexpr std::uint32_t WTIMER0A_IRQ = 94;
inline constexpr std::uint32_t WTIMER0B_IRQ = 95;
inline constexpr std::uint32_t WTIMER1A_IRQ = 96;
inline constexpr std::uint32_t WTIMER1B_IRQ = 97;
inline constexpr std::uint32_t WTIMER2A_IRQ = 98;
inline constexpr std::uint32_t WTIMER2B_IRQ = 99;
inline constexpr std::uint32_t WTIMER3A_IRQ = 100;
inline constexpr std::uint32_t WTIMER3B_IRQ = 101;
inline constexpr std::uint32_t WTIMER4A_IRQ = 102;
inline constexpr std::uint32_t WTIMER4B_IRQ = 103;
inline constexpr std::uint32_t WTIMER5A_IRQ = 104;
inline constexpr std::uint32_t WTIMER5B_IRQ = 105;

inline constexpr std::uint32_t GPTMCFG      = 0x000;  // (R/W) configuration: concatenated, RTC or split
inline constexpr std::uint32_t GPTMTAMR     = 0x004;  // (R/W) Timer A mode
inline constexpr std::uint32_t GPTMTBMR     = 0x008;  // (R/W) Timer B mode
inline constexpr std::uint32_t GPTMCTL      = 0x00C;  // (R/W) control
inline constexpr std::uint32_t GPTMSYNC     = 0x010;  // (R/W) synchronize; Timer 0 only
inline constexpr std::uint32_t GPTMIMR      = 0x018;  // (R/W) interrupt mask
inline constexpr std::uint32_t GPTMRIS      = 0x01C;  // (RO) raw interrupt status
inline constexpr std::uint32_t GPTMMIS      = 0x020;  // (RO) masked interrupt status
inline constexpr std::uint32_t GPTMICR      = 0x024;  // (W1C) interrupt clear
inline constexpr std::uint32_t GPTMTAILR    = 0x028;  // (R/W) Timer A interval load
inline constexpr std::uint32_t GPTMTBILR    = 0x02C;  // (R/W) Timer B interval load
inline constexpr std::uint32_t GPTMTAMATCHR = 0x030;  // (R/W) Timer A match
inline constexpr std::uint32_t GPTMTBMATCHR = 0x034;  // (R/W) Timer B match
inline constexpr std::uint32_t GPTMTAPR     = 0x038;  // (R/W) Timer A prescale
inline constexpr std::uint32_t GPTMTBPR     = 0x03C;  // (R/W) Timer B prescale
inline constexpr std::uint32_t GPTMTAPMR    = 0x040;  // (R/W) Timer A prescale match
inline constexpr std::uint32_t GPTMTBPMR    = 0x044;  // (R/W) Timer B prescale match
inline constexpr std::uint32_t GPTMTAR      = 0x048;  // (RO) Timer A: the count, or the last capture
inline constexpr std::uint32_t GPTMTBR      = 0x04C;  // (RO) Timer B: the count, or the last capture
inline constexpr std::uint32_t GPTMTAV      = 0x050;  // (R/W) Timer A free-running value
inline constexpr std::uint32_t GPTMTBV      = 0x054;  // (R/W) Timer B free-running value
inline constexpr std::uint32_t GPTMRTCPD    = 0x058;  // (RO) RTC predivide
inline constexpr std::uint32_t GPTMTAPS     = 0x05C;  // (RO) Timer A prescale snapshot
inline constexpr std::uint32_t GPTMTBPS     = 0x060;  // (RO) Timer B prescale snapshot
inline constexpr std::uint32_t GPTMTAPV     = 0x064;  // (RO) Timer A prescale value
inline constexpr std::uint32_t GPTMTBPV     = 0x068;  // (RO) Timer B prescale value
inline constexpr std::uint32_t GPTMPP       = 0xFC0;  // (RO) peripheral properties

// GPTMCFG.
inline constexpr std::uint32_t GPTMCFG_MASK         = 0x7;
inline constexpr std::uint32_t GPTMCFG_CONCATENATED = 0x0;  // one 32-bit (wide: 64-bit) timer
inline constexpr std::uint32_t GPTMCFG_RTC          = 0x1;  // the real-time clock, concatenated
inline constexpr std::uint32_t GPTMCFG_SPLIT        = 0x4;  // two 16-bit (wide: 32-bit) timers

// GPTMTAMR and GPTMTBMR (TnMR: n is A or B).
inline constexpr std::uint32_t TnMR_MASK     = 0x3;       // mode:
inline constexpr std::uint32_t TnMR_ONE_SHOT = 0x1;       //   one-shot
inline constexpr std::uint32_t TnMR_PERIODIC = 0x2;       //   periodic
inline constexpr std::uint32_t TnMR_CAPTURE  = 0x3;       //   capture
inline constexpr std::uint32_t TnCMR         = 1u << 2;   // capture mode: 0 edge count, 1 edge time
inline constexpr std::uint32_t TnAMS         = 1u << 3;   // alternate mode: 1 PWM
inline constexpr std::uint32_t TnCDIR        = 1u << 4;   // count direction: 1 up
inline constexpr std::uint32_t TnMIE         = 1u << 5;   // match interrupt enable
inline constexpr std::uint32_t TnWOT         = 1u << 6;   // wait for the daisy chain's trigger to start
inline constexpr std::uint32_t TnSNAPS       = 1u << 7;   // snapshot the count at each time-out
inline constexpr std::uint32_t TnILD         = 1u << 8;   // interval load takes effect at the next time-out
inline constexpr std::uint32_t TnPWMIE       = 1u << 9;   // PWM edge interrupt enable
inline constexpr std::uint32_t TnMRSU        = 1u << 10;  // match takes effect at the next time-out
inline constexpr std::uint32_t TnPLO         = 1u << 11;  // PWM legacy operation
inline constexpr std::uint32_t TnMR_WRITABLE = 0xFFF;

// GPTMCTL.
inline constexpr std::uint32_t GPTMCTL_TAEN          = 1u << 0;  // Timer A enable
inline constexpr std::uint32_t GPTMCTL_TASTALL       = 1u << 1;  // Timer A stops while the debugger halts the core
inline constexpr std::uint32_t GPTMCTL_TAEVENT_SHIFT = 2;        // Timer A event: GPTMCTL_EVENT_*
inline constexpr std::uint32_t GPTMCTL_RTCEN         = 1u << 4;  // RTC counts while the core is halted
inline constexpr std::uint32_t GPTMCTL_TAOTE         = 1u << 5;  // Timer A triggers the ADC
inline constexpr std::uint32_t GPTMCTL_TAPWML        = 1u << 6;  // Timer A PWM output inverted
inline constexpr std::uint32_t GPTMCTL_TBEN          = 1u << 8;  // Timer B: the same bits from here
inline constexpr std::uint32_t GPTMCTL_TBSTALL       = 1u << 9;
inline constexpr std::uint32_t GPTMCTL_TBEVENT_SHIFT = 10;
inline constexpr std::uint32_t GPTMCTL_TBOTE         = 1u << 13;
inline constexpr std::uint32_t GPTMCTL_TBPWML        = 1u << 14;
inline constexpr std::uint32_t GPTMCTL_WRITABLE      = 0x6F7F;
inline constexpr std::uint32_t GPTMCTL_EVENT_MASK    = 0x3;  // TnEVENT, the edges a capture or PWM interrupt takes:
inline constexpr std::uint32_t GPTMCTL_EVENT_POS     = 0x0;  //   rising
inline constexpr std::uint32_t GPTMCTL_EVENT_NEG     = 0x1;  //   falling
inline constexpr std::uint32_t GPTMCTL_EVENT_BOTH    = 0x3;  //   both (0x2 is reserved)
inline constexpr std::uint32_t GPTMCTL_B_SHIFT       = 8;    // Timer B's bits are Timer A's shifted by this

// GPTMSYNC: two bits a module, 1 Timer A, 2 Timer B, 3 both, for Timer 0-5 from bit 0 and Wide
// Timer 0-5 from bit 12.
inline constexpr std::uint32_t GPTMSYNC_SYNCT_SHIFT  = 0;
inline constexpr std::uint32_t GPTMSYNC_SYNCWT_SHIFT = 12;
inline constexpr std::uint32_t GPTMSYNC_WRITABLE     = 0x00FFFFFF;
inline constexpr std::uint32_t GPTMSYNC_TA           = 0x1;
inline constexpr std::uint32_t GPTMSYNC_TB           = 0x2;

// Interrupt bits shared by GPTMIMR, GPTMRIS, GPTMMIS and GPTMICR.
inline constexpr std::uint32_t GPTMINT_TATO    = 1u << 0;  // Timer A time-out
inline constexpr std::uint32_t GPTMINT_CAM     = 1u << 1;  // Timer A capture match (edge count reached)
inline constexpr std::uint32_t GPTMINT_CAE     = 1u << 2;  // Timer A capture event (edge time, PWM edge)
inline constexpr std::uint32_t GPTMINT_RTC     = 1u << 3;  // RTC match
inline constexpr std::uint32_t GPTMINT_TAM     = 1u << 4;  // Timer A match
inline constexpr std::uint32_t GPTMINT_TBTO    = 1u << 8;  // Timer B: the same events from here
inline constexpr std::uint32_t GPTMINT_CBM     = 1u << 9;
inline constexpr std::uint32_t GPTMINT_CBE     = 1u << 10;
inline constexpr std::uint32_t GPTMINT_TBM     = 1u << 11;
inline constexpr std::uint32_t GPTMINT_WUE     = 1u << 16;  // write update error; wide timers only
inline constexpr std::uint32_t GPTMINT_A       = 0x1F;      // Timer A's, RTC's included
inline constexpr std::uint32_t GPTMINT_B       = 0xF00;
inline constexpr std::uint32_t GPTMINT_B_SHIFT = 8;  // Timer B's bits are Timer A's shifted by this

// GPTMPP.
inline constexpr std::uint32_t GPTMPP_SIZE_16_32 = 0x0;
inline constexpr std::uint32_t GPTMPP_SIZE_32_64 = 0x1;

// Reset values that are not 0.
inline constexpr std::uint32_t GPTM_ALL_ONES    = 0xFFFFFFFF;  // TAILR, TAMATCHR, TAR, TAV; a wide timer's B too
inline constexpr std::uint32_t GPTM_16_BIT_ONES = 0x0000FFFF;  // TBILR, TBMATCHR, TBR, TBV of a 16/32-bit timer
inline constexpr std::uint32_t GPTMRTCPD_RESET  = 0x7FFF;
