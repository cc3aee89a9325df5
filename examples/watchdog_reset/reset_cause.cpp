#include "examples/watchdog_reset/reset_cause.h"

#include "inc/UART.h"
#include "platform/sysctl.h"

namespace {

struct Cause {
    std::uint32_t bit;
    const char* name;
};

constexpr Cause kCauses[] = {
    {SYSCTL_CAUSE_POR, "power-on"},
    {SYSCTL_CAUSE_EXT, "external (the reset button)"},
    {SYSCTL_CAUSE_SW, "software"},
    {SYSCTL_CAUSE_WDOG0, "watchdog 0"},
    {SYSCTL_CAUSE_WDOG1, "watchdog 1"},
    {SYSCTL_CAUSE_BOR, "brown-out"},
    {SYSCTL_CAUSE_MOSCFAIL, "main oscillator failure"},
};

}  // namespace

void reportResetCauses(std::uint32_t causes) {
    UART_OutString("reset: ");
    bool named = false;
    for (const Cause& c : kCauses) {
        if (!(causes & c.bit)) continue;
        if (named) UART_OutString(", ");
        UART_OutString(c.name);
        named = true;
    }
    if (!named) UART_OutString("unknown");
    OutCRLF();
}
