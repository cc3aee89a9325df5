/*
 * Switches peripheral clocks on, reports the system clock rate, sets the PWM clock divider and
 * handles reset causes. A peripheral identifier splits into a kind, looked up in a table of
 * register pairs, and an instance, which selects the same bit in both registers of the pair.
 * Nothing is cached, so each call works on what the hardware holds at that moment.
 */
#include "platform/sysctl.h"

#include "board/reg.h"
#include "board/regs/sysctl.h"
#include "platform/clock_tree.h"

namespace {

constexpr std::uint32_t kKindShift = 8;
constexpr std::uint32_t kKindMask = 0xFF;
constexpr std::uint32_t kInstanceMask = 0xFF;
constexpr std::uint32_t kInstances = 32;  // bits of a gating register

// Gating and ready register of each peripheral kind an identifier can name.
struct Gate {
    std::uint32_t kind;
    std::uint32_t rcgc;
    std::uint32_t pr;
};
constexpr Gate kGates[] = {
    {RCGCGPIO & kKindMask, RCGCGPIO, PRGPIO},
    {RCGCUART & kKindMask, RCGCUART, PRUART},
    {RCGCSSI & kKindMask, RCGCSSI, PRSSI},
    {RCGCI2C & kKindMask, RCGCI2C, PRI2C},
    {RCGCADC & kKindMask, RCGCADC, PRADC},
    {RCGCPWM & kKindMask, RCGCPWM, PRPWM},
    {RCGCDMA & kKindMask, RCGCDMA, PRDMA},
    {RCGCEEPROM & kKindMask, RCGCEEPROM, PREEPROM},
    {RCGCWD & kKindMask, RCGCWD, PRWD},
    {RCGCTIMER & kKindMask, RCGCTIMER, PRTIMER},
    {RCGCWTIMER & kKindMask, RCGCWTIMER, PRWTIMER},
};

}  // namespace

void SysCtlPeripheralEnable(std::uint32_t peripheral) {
    // 0xF0001803 gives kind 0x18 (UART) and instance 3, so bit 0x8 is set in RCGCUART and awaited
    // in PRUART.
    const std::uint32_t kind = (peripheral >> kKindShift) & kKindMask;
    const std::uint32_t instance = peripheral & kInstanceMask;
    // Shifting a 32-bit value by 32 or more is undefined, so such instances are dropped first.
    if (instance >= kInstances) return;
    const std::uint32_t bit = 1u << instance;
    for (const Gate& gate : kGates) {
        if (gate.kind != kind) continue;
        reg::setBits(SYSCTL_BASE + gate.rcgc, bit);
        // The registers must not be touched until the clock has settled.
        while ((reg::read(SYSCTL_BASE + gate.pr) & bit) == 0) {}
        return;
    }
}

std::uint32_t SysCtlClockGet() { return systemClockHz(reg::read(SYSCTL_BASE + RCC), reg::read(SYSCTL_BASE + RCC2)); }

void SysCtlPWMClockSet(std::uint32_t config) {
    constexpr std::uint32_t kPwmClockBits = RCC_USEPWMDIV | RCC_PWMDIV_MASK;
    const std::uint32_t rcc = SYSCTL_BASE + RCC;
    // Both fields are cleared before the OR so that bits of the old divider cannot mix with the
    // new one.
    reg::write(rcc, (reg::read(rcc) & ~kPwmClockBits) | (config & kPwmClockBits));
}

std::uint32_t SysCtlResetCauseGet() { return reg::read(SYSCTL_BASE + RESC); }

void SysCtlResetCauseClear(std::uint32_t causes) { reg::clearBits(SYSCTL_BASE + RESC, causes); }
