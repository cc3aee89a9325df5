#pragma once
// The start-up's line on the console telling which reset the chip last went through.
#include <cstdint>

// "reset: watchdog 0", "reset: power-on", ... for each cause RESC holds (SYSCTL_CAUSE_*), joined
// by commas, then CR LF; "reset: unknown" when none is set.
void reportResetCauses(std::uint32_t causes);
