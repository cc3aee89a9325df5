#pragma once
// The chip's clock tree as RCC and RCC2 select it: the oscillator OSCSRC names, through the PLL
// unless BYPASS is set, and the system divider. RCC2's fields rule while its USERCC2 is set;
// MOSCDIS, XTAL and USESYSDIV are RCC's alone. The main oscillator runs from the board's 16 MHz
// crystal whatever XTAL says; XTAL tells the PLL what it is given, so the PLL's 400 MHz assumes
// the crystal XTAL names. Where the datasheet leaves it open this model takes one way:
// - with BYPASS clear, the system clock runs from the oscillator (through the divider when
//   USESYSDIV asks for it, as bypassed) until the PLL has locked;
// - the PLL locks only on the main oscillator or PIOSC, and only with an XTAL value that names a
//   crystal;
// - with DIV400, SYSDIV2LSB extends the divider whether or not the PLL is bypassed;
// - a divisor that takes the clock above the chip's 80 MHz maximum gives the rate it computes
//   (SystemClock::aboveMaximum says so).
#include <cstdint>
#include <string_view>

namespace sim {

enum class ClockSource { None, Mosc, Piosc, PioscDiv4, Lfiosc, Hibernation, Pll };

// "MOSC", "PIOSC", "PIOSC/4", "LFIOSC", "32.768 kHz", "PLL"; "none" for a reserved source.
std::string_view clockSourceName(ClockSource source);

inline constexpr std::uint64_t kBoardCrystalHz = 16'000'000;
inline constexpr std::uint64_t kPioscHz = 16'000'000;
inline constexpr std::uint64_t kLfioscHz = 30'000;  // nominal; the oscillator is not trimmed
inline constexpr std::uint64_t kHibernationOscHz = 32'768;
inline constexpr std::uint64_t kPllVcoHz = 400'000'000;
inline constexpr std::uint64_t kMaximumSystemClockHz = 80'000'000;

// The fields of RCC and RCC2 that are in force.
struct ClockSettings {
    ClockSource oscillator = ClockSource::None;  // what OSCSRC (or OSCSRC2) selects
    bool bypass = true;                          // the PLL is bypassed
    bool pllPowerDown = true;
    bool useSysDiv = false;
    bool div400 = false;          // the divider takes the PLL's 400 MHz, not 200 MHz
    std::uint32_t divisor = 1;    // SYSDIV + 1, SYSDIV2 + 1 or ({SYSDIV2, SYSDIV2LSB} + 1)
    bool moscDisabled = true;     // RCC.MOSCDIS
    std::uint64_t crystalHz = 0;  // what RCC.XTAL names; 0 for a reserved value

    static ClockSettings from(std::uint32_t rcc, std::uint32_t rcc2);
    bool operator==(const ClockSettings&) const = default;
};

struct SystemClock {
    std::uint64_t hz = kPioscHz;                  // 0: no clock runs
    ClockSource source = ClockSource::Piosc;      // the PLL, or the oscillator itself
    ClockSource oscillator = ClockSource::Piosc;  // the oscillator OSCSRC selects
    std::uint32_t divisor = 1;                    // the system divider applied
    bool aboveMaximum() const { return hz > kMaximumSystemClockHz; }
    bool operator==(const SystemClock&) const = default;
};

// The oscillator's rate; the main oscillator's is 0 unless it runs (enabled and powered up).
std::uint64_t oscillatorHz(ClockSource oscillator, bool moscRunning);
// The PLL's output when it runs from these settings: 0 where it cannot lock (its reference is not
// the running main oscillator or PIOSC, or XTAL names no crystal).
std::uint64_t pllOutputHz(const ClockSettings& settings, bool moscRunning);
// The system clock from these settings, with the main oscillator running or not and the PLL
// locked or not.
SystemClock systemClock(const ClockSettings& settings, bool moscRunning, bool pllLocked);

}  // namespace sim
