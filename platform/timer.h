#pragma once
// General-purpose timer calls of the driver library, for Timer 0-5 and Wide Timer 0-5 by their
// base address. `timer` names the half a call acts on: TIMER_A, TIMER_B or TIMER_BOTH (in a
// concatenated configuration Timer A is the whole timer).
#include <cstdint>

#include "board/regs/timer.h"

inline constexpr std::uint32_t TIMER_A = 0x000000FF;
inline constexpr std::uint32_t TIMER_B = 0x0000FF00;
inline constexpr std::uint32_t TIMER_BOTH = TIMER_A | TIMER_B;

// TimerConfigure's configurations: GPTMCFG in bits 31:24, Timer B's mode register (GPTMTBMR) in
// bits 15:8 and Timer A's (GPTMTAMR) in bits 7:0. A whole timer takes one of the first five; a
// split pair takes TIMER_CFG_SPLIT_PAIR with one TIMER_CFG_A_ and one TIMER_CFG_B_ value.
inline constexpr std::uint32_t kTimerCfgShift = 24;
inline constexpr std::uint32_t TIMER_CFG_ONE_SHOT = TnMR_ONE_SHOT;
inline constexpr std::uint32_t TIMER_CFG_ONE_SHOT_UP = TnMR_ONE_SHOT | TnCDIR;
inline constexpr std::uint32_t TIMER_CFG_PERIODIC = TnMR_PERIODIC;
inline constexpr std::uint32_t TIMER_CFG_PERIODIC_UP = TnMR_PERIODIC | TnCDIR;
inline constexpr std::uint32_t TIMER_CFG_RTC = GPTMCFG_RTC << kTimerCfgShift;
inline constexpr std::uint32_t TIMER_CFG_SPLIT_PAIR = GPTMCFG_SPLIT << kTimerCfgShift;

inline constexpr std::uint32_t TIMER_CFG_A_ONE_SHOT = TnMR_ONE_SHOT;
inline constexpr std::uint32_t TIMER_CFG_A_ONE_SHOT_UP = TnMR_ONE_SHOT | TnCDIR;
inline constexpr std::uint32_t TIMER_CFG_A_PERIODIC = TnMR_PERIODIC;
inline constexpr std::uint32_t TIMER_CFG_A_PERIODIC_UP = TnMR_PERIODIC | TnCDIR;
inline constexpr std::uint32_t TIMER_CFG_A_CAP_COUNT = TnMR_CAPTURE;
inline constexpr std::uint32_t TIMER_CFG_A_CAP_COUNT_UP = TnMR_CAPTURE | TnCDIR;
inline constexpr std::uint32_t TIMER_CFG_A_CAP_TIME = TnMR_CAPTURE | TnCMR;
inline constexpr std::uint32_t TIMER_CFG_A_CAP_TIME_UP = TnMR_CAPTURE | TnCMR | TnCDIR;
inline constexpr std::uint32_t TIMER_CFG_A_PWM = TnMR_PERIODIC | TnAMS;
inline constexpr std::uint32_t kTimerCfgBShift = 8;
inline constexpr std::uint32_t TIMER_CFG_B_ONE_SHOT = TIMER_CFG_A_ONE_SHOT << kTimerCfgBShift;
inline constexpr std::uint32_t TIMER_CFG_B_ONE_SHOT_UP = TIMER_CFG_A_ONE_SHOT_UP << kTimerCfgBShift;
inline constexpr std::uint32_t TIMER_CFG_B_PERIODIC = TIMER_CFG_A_PERIODIC << kTimerCfgBShift;
inline constexpr std::uint32_t TIMER_CFG_B_PERIODIC_UP = TIMER_CFG_A_PERIODIC_UP << kTimerCfgBShift;
inline constexpr std::uint32_t TIMER_CFG_B_CAP_COUNT = TIMER_CFG_A_CAP_COUNT << kTimerCfgBShift;
inline constexpr std::uint32_t TIMER_CFG_B_CAP_COUNT_UP = TIMER_CFG_A_CAP_COUNT_UP << kTimerCfgBShift;
inline constexpr std::uint32_t TIMER_CFG_B_CAP_TIME = TIMER_CFG_A_CAP_TIME << kTimerCfgBShift;
inline constexpr std::uint32_t TIMER_CFG_B_CAP_TIME_UP = TIMER_CFG_A_CAP_TIME_UP << kTimerCfgBShift;
inline constexpr std::uint32_t TIMER_CFG_B_PWM = TIMER_CFG_A_PWM << kTimerCfgBShift;

// Interrupt sources: GPTMIMR's bits.
inline constexpr std::uint32_t TIMER_TIMA_TIMEOUT = GPTMINT_TATO;
inline constexpr std::uint32_t TIMER_CAPA_MATCH = GPTMINT_CAM;
inline constexpr std::uint32_t TIMER_CAPA_EVENT = GPTMINT_CAE;
inline constexpr std::uint32_t TIMER_RTC_MATCH = GPTMINT_RTC;
inline constexpr std::uint32_t TIMER_TIMA_MATCH = GPTMINT_TAM;
inline constexpr std::uint32_t TIMER_TIMB_TIMEOUT = GPTMINT_TBTO;
inline constexpr std::uint32_t TIMER_CAPB_MATCH = GPTMINT_CBM;
inline constexpr std::uint32_t TIMER_CAPB_EVENT = GPTMINT_CBE;
inline constexpr std::uint32_t TIMER_TIMB_MATCH = GPTMINT_TBM;

// TimerControlEvent's edges: GPTMCTL's TAEVENT and TBEVENT fields, for both halves.
inline constexpr std::uint32_t TIMER_EVENT_POS_EDGE =
    GPTMCTL_EVENT_POS << GPTMCTL_TAEVENT_SHIFT | GPTMCTL_EVENT_POS << GPTMCTL_TBEVENT_SHIFT;
inline constexpr std::uint32_t TIMER_EVENT_NEG_EDGE =
    GPTMCTL_EVENT_NEG << GPTMCTL_TAEVENT_SHIFT | GPTMCTL_EVENT_NEG << GPTMCTL_TBEVENT_SHIFT;
inline constexpr std::uint32_t TIMER_EVENT_BOTH_EDGES =
    GPTMCTL_EVENT_BOTH << GPTMCTL_TAEVENT_SHIFT | GPTMCTL_EVENT_BOTH << GPTMCTL_TBEVENT_SHIFT;

// Disables both halves, then sets the configuration and each half's mode. Bits of the mode
// registers the configuration does not name (match interrupt, snapshot, ...) are cleared.
void TimerConfigure(std::uint32_t base, std::uint32_t config);

void TimerEnable(std::uint32_t base, std::uint32_t timer);
void TimerDisable(std::uint32_t base, std::uint32_t timer);

void TimerLoadSet(std::uint32_t base, std::uint32_t timer, std::uint32_t value);
std::uint32_t TimerLoadGet(std::uint32_t base, std::uint32_t timer);  // Timer A's if both are named
void TimerMatchSet(std::uint32_t base, std::uint32_t timer, std::uint32_t value);
std::uint32_t TimerMatchGet(std::uint32_t base, std::uint32_t timer);
// The prescaler of a split half: a true prescaler counting down in one-shot and periodic mode,
// the count's upper bits otherwise.
void TimerPrescaleSet(std::uint32_t base, std::uint32_t timer, std::uint32_t value);
std::uint32_t TimerPrescaleGet(std::uint32_t base, std::uint32_t timer);
void TimerPrescaleMatchSet(std::uint32_t base, std::uint32_t timer, std::uint32_t value);

// GPTMTnR: the count, or in edge-time mode the time of the last captured edge.
std::uint32_t TimerValueGet(std::uint32_t base, std::uint32_t timer);

// The edges a capture or a PWM interrupt takes (TIMER_EVENT_*).
void TimerControlEvent(std::uint32_t base, std::uint32_t timer, std::uint32_t event);
// The ADC trigger at each time-out (TnOTE).
void TimerControlTrigger(std::uint32_t base, std::uint32_t timer, bool enable);
// Stops the half while the debugger halts the core (TnSTALL).
void TimerControlStall(std::uint32_t base, std::uint32_t timer, bool stall);
// Inverts the PWM output (TnPWML).
void TimerControlLevel(std::uint32_t base, std::uint32_t timer, bool invert);
// Starts the half only at the time-out of the timer before it in the daisy chain (TnWOT).
void TimerControlWaitOnTrigger(std::uint32_t base, std::uint32_t timer, bool wait);

// Interrupt sources on (GPTMIMR). A match interrupt also needs the half's TnMIE, and a capture
// event of a half in PWM mode its TnPWMIE: both are set here and cleared by TimerIntDisable.
void TimerIntEnable(std::uint32_t base, std::uint32_t sources);
void TimerIntDisable(std::uint32_t base, std::uint32_t sources);
// GPTMMIS when masked, else GPTMRIS.
std::uint32_t TimerIntStatus(std::uint32_t base, bool masked);
void TimerIntClear(std::uint32_t base, std::uint32_t sources);

// The half's interrupt handler in the RAM vector table (IntRegister), and the interrupt enabled
// in the NVIC; TimerIntUnregister disables it and puts the default handler back.
void TimerIntRegister(std::uint32_t base, std::uint32_t timer, void (*handler)());
void TimerIntUnregister(std::uint32_t base, std::uint32_t timer);
