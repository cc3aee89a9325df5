#include "platform/timer.h"

#include "board/reg.h"

namespace {

constexpr std::uint32_t kEnables = GPTMCTL_TAEN | GPTMCTL_TBEN;
constexpr std::uint32_t kModeMask = 0xFF;
constexpr std::uint32_t kMatchSources = TIMER_TIMA_MATCH | TIMER_TIMB_MATCH;
constexpr std::uint32_t kEventSources = TIMER_CAPA_EVENT | TIMER_CAPB_EVENT;

// GPTMCTL's bit for each half named by `timer`.
std::uint32_t timerHalves(std::uint32_t timer, std::uint32_t timerABit) {
    return timer & (timerABit | timerABit << GPTMCTL_B_SHIFT);
}

void setTimerControl(std::uint32_t base, std::uint32_t bits, bool on) {
    if (on)
        reg::setBits(base + GPTMCTL, bits);
    else
        reg::clearBits(base + GPTMCTL, bits);
}

// Sets or clears `bits` in the mode register of each half whose interrupt sources are named.
void setTimerModeBits(std::uint32_t base, std::uint32_t sources, std::uint32_t timerA, std::uint32_t timerB,
                      std::uint32_t bits, bool on) {
    const std::uint32_t modes[] = {base + GPTMTAMR, base + GPTMTBMR};
    const bool named[] = {(sources & timerA) != 0, (sources & timerB) != 0};
    for (int h = 0; h < 2; ++h) {
        if (!named[h]) continue;
        if (on)
            reg::setBits(modes[h], bits);
        else
            reg::clearBits(modes[h], bits);
    }
}

}  // namespace

void TimerConfigure(std::uint32_t base, std::uint32_t config) {
    // The datasheet has a timer configured while both halves are off.
    reg::clearBits(base + GPTMCTL, kEnables);
    reg::write(base + GPTMCFG, config >> kTimerCfgShift & GPTMCFG_MASK);
    reg::write(base + GPTMTAMR, config & kModeMask);
    reg::write(base + GPTMTBMR, config >> kTimerCfgBShift & kModeMask);
}

void TimerEnable(std::uint32_t base, std::uint32_t timer) { reg::setBits(base + GPTMCTL, timer & kEnables); }

void TimerDisable(std::uint32_t base, std::uint32_t timer) { reg::clearBits(base + GPTMCTL, timer & kEnables); }

void TimerLoadSet(std::uint32_t base, std::uint32_t timer, std::uint32_t value) {
    if (timer & TIMER_A) reg::write(base + GPTMTAILR, value);
    if (timer & TIMER_B) reg::write(base + GPTMTBILR, value);
}

std::uint32_t TimerLoadGet(std::uint32_t base, std::uint32_t timer) {
    return reg::read(base + ((timer & TIMER_A) ? GPTMTAILR : GPTMTBILR));
}

void TimerMatchSet(std::uint32_t base, std::uint32_t timer, std::uint32_t value) {
    if (timer & TIMER_A) reg::write(base + GPTMTAMATCHR, value);
    if (timer & TIMER_B) reg::write(base + GPTMTBMATCHR, value);
}

std::uint32_t TimerMatchGet(std::uint32_t base, std::uint32_t timer) {
    return reg::read(base + ((timer & TIMER_A) ? GPTMTAMATCHR : GPTMTBMATCHR));
}

void TimerPrescaleSet(std::uint32_t base, std::uint32_t timer, std::uint32_t value) {
    if (timer & TIMER_A) reg::write(base + GPTMTAPR, value);
    if (timer & TIMER_B) reg::write(base + GPTMTBPR, value);
}

std::uint32_t TimerPrescaleGet(std::uint32_t base, std::uint32_t timer) {
    return reg::read(base + ((timer & TIMER_A) ? GPTMTAPR : GPTMTBPR));
}

void TimerPrescaleMatchSet(std::uint32_t base, std::uint32_t timer, std::uint32_t value) {
    if (timer & TIMER_A) reg::write(base + GPTMTAPMR, value);
    if (timer & TIMER_B) reg::write(base + GPTMTBPMR, value);
}

std::uint32_t TimerValueGet(std::uint32_t base, std::uint32_t timer) {
    return reg::read(base + ((timer & TIMER_A) ? GPTMTAR : GPTMTBR));
}

void TimerControlEvent(std::uint32_t base, std::uint32_t timer, std::uint32_t event) {
    const std::uint32_t field = timerHalves(timer, GPTMCTL_EVENT_MASK << GPTMCTL_TAEVENT_SHIFT);
    reg::write(base + GPTMCTL, (reg::read(base + GPTMCTL) & ~field) | (event & field));
}

void TimerControlTrigger(std::uint32_t base, std::uint32_t timer, bool enable) {
    setTimerControl(base, timerHalves(timer, GPTMCTL_TAOTE), enable);
}

void TimerControlStall(std::uint32_t base, std::uint32_t timer, bool stall) {
    setTimerControl(base, timerHalves(timer, GPTMCTL_TASTALL), stall);
}

void TimerControlLevel(std::uint32_t base, std::uint32_t timer, bool invert) {
    setTimerControl(base, timerHalves(timer, GPTMCTL_TAPWML), invert);
}

void TimerControlWaitOnTrigger(std::uint32_t base, std::uint32_t timer, bool wait) {
    setTimerModeBits(base, timer, TIMER_A, TIMER_B, TnWOT, wait);
}

void TimerIntEnable(std::uint32_t base, std::uint32_t sources) {
    setTimerModeBits(base, sources & kMatchSources, TIMER_TIMA_MATCH, TIMER_TIMB_MATCH, TnMIE, true);
    // A capture event of a PWM half is its PWM interrupt.
    const std::uint32_t pwmEvents = sources & kEventSources;
    const std::uint32_t pwmA = (reg::read(base + GPTMTAMR) & TnAMS) ? TIMER_CAPA_EVENT : 0;
    const std::uint32_t pwmB = (reg::read(base + GPTMTBMR) & TnAMS) ? TIMER_CAPB_EVENT : 0;
    setTimerModeBits(base, pwmEvents & (pwmA | pwmB), TIMER_CAPA_EVENT, TIMER_CAPB_EVENT, TnPWMIE, true);
    reg::setBits(base + GPTMIMR, sources);
}

void TimerIntDisable(std::uint32_t base, std::uint32_t sources) {
    reg::clearBits(base + GPTMIMR, sources);
    setTimerModeBits(base, sources & kMatchSources, TIMER_TIMA_MATCH, TIMER_TIMB_MATCH, TnMIE, false);
    setTimerModeBits(base, sources & kEventSources, TIMER_CAPA_EVENT, TIMER_CAPB_EVENT, TnPWMIE, false);
}

std::uint32_t TimerIntStatus(std::uint32_t base, bool masked) { return reg::read(base + (masked ? GPTMMIS : GPTMRIS)); }

void TimerIntClear(std::uint32_t base, std::uint32_t sources) { reg::write(base + GPTMICR, sources); }
