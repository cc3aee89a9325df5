/*
 * Turns the raw RCC and RCC2 words into a clock rate in two steps: ClockSettings::from() picks out
 * the fields in force, then systemClock() works out source, divider and rate from them. The
 * functions keep no state: whether the main oscillator runs and the PLL has locked are arguments,
 * so the caller must keep track of start-up and lock times and call again when either changes. A
 * rate of 0 means that no clock runs.
 */
#include "sim/peripherals/sysctl/clock_tree.h"

#include "board/regs/sysctl.h"

namespace sim {

namespace {

constexpr std::uint32_t field(std::uint32_t value, std::uint32_t mask, std::uint32_t shift) {
    return (value & mask) >> shift;
}

// OSCSRC and OSCSRC2 share their numbering; 4-6 are reserved and 7 exists in RCC2 only.
ClockSource oscillatorOf(std::uint32_t code) {
    // The code indexes the table unchecked, so it must be 0 to 7; the reserved codes map to None,
    // which oscillatorHz() gives a rate of 0.
    constexpr ClockSource kSources[] = {ClockSource::Mosc,   ClockSource::Piosc,      ClockSource::PioscDiv4,
                                        ClockSource::Lfiosc, ClockSource::None,       ClockSource::None,
                                        ClockSource::None,   ClockSource::Hibernation};
    return kSources[code];
}

}  // namespace

std::string_view clockSourceName(ClockSource source) {
    switch (source) {
    case ClockSource::Mosc: return "MOSC";
    case ClockSource::Piosc: return "PIOSC";
    case ClockSource::PioscDiv4: return "PIOSC/4";
    case ClockSource::Lfiosc: return "LFIOSC";
    case ClockSource::Hibernation: return "32.768 kHz";
    case ClockSource::Pll: return "PLL";
    case ClockSource::None: break;
    }
    return "none";
}

ClockSettings ClockSettings::from(std::uint32_t rcc, std::uint32_t rcc2) {
    ClockSettings s;
    s.moscDisabled = (rcc & RCC_MOSCDIS) != 0;
    s.crystalHz = RCC_XTAL_HZ[field(rcc, RCC_XTAL_MASK, RCC_XTAL_SHIFT)];
    s.useSysDiv = (rcc & RCC_USESYSDIV) != 0;
    if (rcc2 & RCC2_USERCC2) {
        s.oscillator = oscillatorOf(field(rcc2, RCC2_OSCSRC2_MASK, RCC2_OSCSRC2_SHIFT));
        s.bypass = (rcc2 & RCC2_BYPASS2) != 0;
        s.pllPowerDown = (rcc2 & RCC2_PWRDN2) != 0;
        s.div400 = (rcc2 & RCC2_DIV400) != 0;
        std::uint32_t divisor = field(rcc2, RCC2_SYSDIV2_MASK, RCC2_SYSDIV2_SHIFT);
        // SYSDIV2LSB becomes the new lowest bit: SYSDIV2 = 2 with the bit clear gives 4, so the
        // divisor is 5 and 400 MHz becomes 80 MHz; with the bit set it gives 5 and the divisor is
        // 6.
        if (s.div400) divisor = divisor << 1 | ((rcc2 & RCC2_SYSDIV2LSB) != 0);
        s.divisor = divisor + 1;
    } else {
        s.oscillator = oscillatorOf(field(rcc, RCC_OSCSRC_MASK, RCC_OSCSRC_SHIFT));
        s.bypass = (rcc & RCC_BYPASS) != 0;
        s.pllPowerDown = (rcc & RCC_PWRDN) != 0;
        s.divisor = field(rcc, RCC_SYSDIV_MASK, RCC_SYSDIV_SHIFT) + 1;
    }
    return s;
}

std::uint64_t oscillatorHz(ClockSource oscillator, bool moscRunning) {
    switch (oscillator) {
    case ClockSource::Mosc: return moscRunning ? kBoardCrystalHz : 0;
    case ClockSource::Piosc: return kPioscHz;
    case ClockSource::PioscDiv4: return kPioscHz / 4;
    case ClockSource::Lfiosc: return kLfioscHz;
    case ClockSource::Hibernation: return kHibernationOscHz;
    case ClockSource::Pll:
    case ClockSource::None: break;
    }
    return 0;
}

std::uint64_t pllOutputHz(const ClockSettings& settings, bool moscRunning) {
    const bool referenceFits = settings.oscillator == ClockSource::Mosc || settings.oscillator == ClockSource::Piosc;
    const std::uint64_t reference = referenceFits ? oscillatorHz(settings.oscillator, moscRunning) : 0;
    if (reference == 0 || settings.crystalHz == 0) return 0;
    // Multiplying first keeps the precision, and 400 MHz times 16 MHz (6.4e15) fits 64 bits. A 16
    // MHz reference with an XTAL that names 8 MHz gives 800 MHz.
    return kPllVcoHz * reference / settings.crystalHz;
}

SystemClock systemClock(const ClockSettings& settings, bool moscRunning, bool pllLocked) {
    SystemClock clock{0, settings.oscillator, settings.oscillator, 1};
    if (!settings.bypass && pllLocked) {
        // With the PLL the divider is always in use.
        const std::uint64_t pll = pllOutputHz(settings, moscRunning);
        clock.source = ClockSource::Pll;
        clock.divisor = settings.divisor;
        // Without DIV400 the divider takes half the PLL's output: a divisor of 4 gives 200 / 4 =
        // 50 MHz. The divisor is at least 1, since from() adds 1 to the field.
        clock.hz = (settings.div400 ? pll : pll / 2) / settings.divisor;
        return clock;
    }
    if (settings.useSysDiv) clock.divisor = settings.divisor;
    clock.hz = oscillatorHz(settings.oscillator, moscRunning) / clock.divisor;
    // The source becomes None when the selected oscillator is stopped, while clock.oscillator
    // still names the selection.
    if (clock.hz == 0) clock.source = ClockSource::None;
    return clock;
}

}  // namespace sim
