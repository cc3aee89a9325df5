#pragma once
// The system clock configurations the clock_switch image sets one after the other with
// SysCtlClockSet, and the rate and source each gives on the board's 16 MHz crystal.
#include <cstdint>

#include "platform/clock_config.h"

struct ClockConfiguration {
    std::uint32_t config;  // SysCtlClockSet's flags
    std::uint32_t hz;
    const char* source;      // as the simulator's state names it
    const char* oscillator;  // the one OSCSRC selects
};

inline constexpr ClockConfiguration kClockConfigurations[] = {
    {SYSCTL_SYSDIV_2_5 | SYSCTL_USE_PLL | SYSCTL_OSC_MAIN | SYSCTL_XTAL_16MHZ, 80'000'000, "PLL", "MOSC"},
    {SYSCTL_SYSDIV_4 | SYSCTL_USE_PLL | SYSCTL_OSC_MAIN | SYSCTL_XTAL_16MHZ, 50'000'000, "PLL", "MOSC"},
    {SYSCTL_SYSDIV_3_5 | SYSCTL_USE_PLL | SYSCTL_OSC_MAIN | SYSCTL_XTAL_16MHZ, 57'142'857, "PLL", "MOSC"},
    {SYSCTL_SYSDIV_5 | SYSCTL_USE_PLL | SYSCTL_OSC_INT | SYSCTL_XTAL_16MHZ, 40'000'000, "PLL", "PIOSC"},
    {SYSCTL_SYSDIV_1 | SYSCTL_USE_OSC | SYSCTL_OSC_MAIN | SYSCTL_XTAL_16MHZ, 16'000'000, "MOSC", "MOSC"},
    {SYSCTL_SYSDIV_4 | SYSCTL_USE_OSC | SYSCTL_OSC_INT, 4'000'000, "PIOSC", "PIOSC"},
    {SYSCTL_SYSDIV_1 | SYSCTL_USE_OSC | SYSCTL_OSC_INT4, 4'000'000, "PIOSC/4", "PIOSC/4"},
    {SYSCTL_SYSDIV_1 | SYSCTL_USE_OSC | SYSCTL_OSC_INT30, 30'000, "LFIOSC", "LFIOSC"},
    {SYSCTL_SYSDIV_1 | SYSCTL_USE_OSC | SYSCTL_OSC_EXT32, 32'768, "32.768 kHz", "32.768 kHz"},
    {SYSCTL_SYSDIV_2_5 | SYSCTL_USE_PLL | SYSCTL_OSC_MAIN | SYSCTL_XTAL_16MHZ, 80'000'000, "PLL", "MOSC"},
    {SYSCTL_SYSDIV_1 | SYSCTL_USE_OSC | SYSCTL_OSC_INT | SYSCTL_MAIN_OSC_DIS, 16'000'000, "PIOSC", "PIOSC"},
};
