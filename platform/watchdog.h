#pragma once
// Watchdog calls of the driver library, for Watchdog 0 and 1 by their base address. Watchdog 1
// takes its writes in a clock domain of its own: each call waits for WDTCTL.WRC before a write
// and after it, as the datasheet asks, so that the next access sees the write done.
#include <cstdint>

#include "board/regs/watchdog.h"

// The count's start: written, the count restarts from it.
void WatchdogReloadSet(std::uint32_t base, std::uint32_t load);
std::uint32_t WatchdogReloadGet(std::uint32_t base);
std::uint32_t WatchdogValueGet(std::uint32_t base);

// The second time-out resets the chip (RESEN), or not.
void WatchdogResetEnable(std::uint32_t base);
void WatchdogResetDisable(std::uint32_t base);

// Starts the count and its interrupt (INTEN); only a reset stops them again. WatchdogIntEnable
// does the same: the counter runs with its interrupt.
void WatchdogEnable(std::uint32_t base);
void WatchdogIntEnable(std::uint32_t base);
bool WatchdogRunning(std::uint32_t base);

// Clears the time-out interrupt, which restarts the count from the load: the feed.
void WatchdogIntClear(std::uint32_t base);
// WDTMIS when masked, else WDTRIS.
std::uint32_t WatchdogIntStatus(std::uint32_t base, bool masked);

// Closes the other registers to writes, or opens them with the key.
void WatchdogLock(std::uint32_t base);
void WatchdogUnlock(std::uint32_t base);
bool WatchdogLockState(std::uint32_t base);

// Stops the count while the debugger halts the core (WDTTEST.STALL).
void WatchdogStallEnable(std::uint32_t base);
void WatchdogStallDisable(std::uint32_t base);
