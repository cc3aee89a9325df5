// SysCtlClockSet: the system clock configured in the order the datasheet gives. The main
// oscillator is started first when it is to be used, and the PLL bypassed while its source and
// the divider change; the PLL is waited for until it locks and only then put in use. RCC2 holds
// the configuration (USERCC2), as it alone has the divider for half values.
#include "board/reg.h"
#include "board/regs/sysctl.h"
#include "platform/sysctl.h"

namespace {

constexpr std::uint32_t kRcc = SYSCTL_BASE + RCC;
constexpr std::uint32_t kRcc2 = SYSCTL_BASE + RCC2;
constexpr std::uint32_t kRis = SYSCTL_BASE + RIS;
constexpr std::uint32_t kMisc = SYSCTL_BASE + MISC;
constexpr std::uint32_t kOscsrc2Hibernation = 7;
constexpr std::uint32_t kUndivided = 2;  // SYSCTL_SYSDIV_1 in half steps; also what no divider flag means

// RCC2's divider for `halves` half steps: a whole divisor n divides 200 MHz or the oscillator
// (SYSDIV2 = n - 1), a half one the PLL's 400 MHz by 2n (DIV400 with {SYSDIV2, SYSDIV2LSB} =
// 2n - 1); without the PLL a half divisor divides by its whole part.
std::uint32_t rcc2Divider(std::uint32_t halves, bool pll) {
    if (pll && (halves & 1u)) return RCC2_DIV400 | (halves - 1) << (RCC2_SYSDIV2_SHIFT - 1);
    return (halves / 2 - 1) << RCC2_SYSDIV2_SHIFT;
}

}  // namespace

void SysCtlClockSet(std::uint32_t config) {
    const bool pll = (config & SYSCTL_USE_OSC) == 0;
    const bool external32 = (config & SYSCTL_OSC_EXT32) != 0;
    const std::uint32_t oscsrc = config & RCC_OSCSRC_MASK;
    const bool mainOscillator = !external32 && oscsrc == SYSCTL_OSC_MAIN;
    const std::uint32_t divider = (config & SYSCTL_SYSDIV_MASK) >> SYSCTL_SYSDIV_SHIFT;
    const std::uint32_t halves = divider < kUndivided ? kUndivided : divider;

    std::uint32_t rcc = reg::read(kRcc);
    if (mainOscillator && (rcc & RCC_MOSCDIS)) {
        reg::write(kMisc, SYSCTL_INT_MOSCPUP);
        rcc &= ~RCC_MOSCDIS;
        reg::write(kRcc, rcc);
        while ((reg::read(kRis) & SYSCTL_INT_MOSCPUP) == 0) {}  // wait for the main oscillator to power up
    }

    // Bypass the PLL and the divider.
    rcc = (rcc | RCC_BYPASS) & ~RCC_USESYSDIV;
    reg::write(kRcc, rcc);
    std::uint32_t rcc2 = reg::read(kRcc2) | RCC2_USERCC2 | RCC2_BYPASS2;
    reg::write(kRcc2, rcc2);

    // The crystal and the source, with the PLL powered down so that it locks afresh.
    rcc = (rcc & ~RCC_XTAL_MASK) | (config & RCC_XTAL_MASK);
    reg::write(kRcc, rcc);
    const std::uint32_t source = external32 ? kOscsrc2Hibernation : oscsrc >> RCC_OSCSRC_SHIFT;
    rcc2 = (rcc2 & ~RCC2_OSCSRC2_MASK) | source << RCC2_OSCSRC2_SHIFT | RCC2_PWRDN2;
    reg::write(kRcc2, rcc2);
    reg::write(kMisc, SYSCTL_INT_PLLL);  // a lock from before must not count

    // The divider, and the PLL powered up where it is used.
    rcc2 = (rcc2 & ~(RCC2_DIV400 | RCC2_SYSDIV2_MASK | RCC2_SYSDIV2LSB)) | rcc2Divider(halves, pll);
    if (pll) rcc2 &= ~RCC2_PWRDN2;
    reg::write(kRcc2, rcc2);
    if (pll || halves > kUndivided) {
        rcc |= RCC_USESYSDIV;
        reg::write(kRcc, rcc);
    }

    if (pll) {
        while ((reg::read(kRis) & SYSCTL_INT_PLLL) == 0) {}  // wait for the PLL to lock
        reg::write(kRcc2, rcc2 & ~RCC2_BYPASS2);
    }
    if ((config & SYSCTL_MAIN_OSC_DIS) && !mainOscillator) reg::write(kRcc, rcc | RCC_MOSCDIS);
}
