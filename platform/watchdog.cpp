/*
 * Drives either watchdog timer through its base address. Writes funnel through one helper that
 * waits before and after the register access, and the calls that change single bits of a register
 * also wait before reading it, so that the value they modify is a settled one. The plain getters
 * read at once, without waiting.
 */
#include "platform/watchdog.h"

#include "board/reg.h"

namespace {

void awaitWriteComplete(std::uint32_t base) {
    // Any base but Watchdog 1's returns without touching the bus.
    if (base != WATCHDOG1_BASE) return;
    while (!(reg::read(base + WDTCTL) & WDTCTL_WRC)) {}  // wait for the last write to be taken
}

void writeWatchdog(std::uint32_t base, std::uint32_t offset, std::uint32_t value) {
    awaitWriteComplete(base);
    reg::write(base + offset, value);
    awaitWriteComplete(base);
}

void setWatchdogControl(std::uint32_t base, std::uint32_t bits, bool on) {
    awaitWriteComplete(base);
    // Only the bits in WDTCTL_WRITABLE are carried into the write; whatever else the read returned
    // is dropped.
    const std::uint32_t ctl = reg::read(base + WDTCTL) & WDTCTL_WRITABLE;
    writeWatchdog(base, WDTCTL, on ? ctl | bits : ctl & ~bits);
}

}  // namespace

void WatchdogReloadSet(std::uint32_t base, std::uint32_t load) { writeWatchdog(base, WDTLOAD, load); }

std::uint32_t WatchdogReloadGet(std::uint32_t base) { return reg::read(base + WDTLOAD); }

std::uint32_t WatchdogValueGet(std::uint32_t base) { return reg::read(base + WDTVALUE); }

void WatchdogResetEnable(std::uint32_t base) { setWatchdogControl(base, WDTCTL_RESEN, true); }

void WatchdogResetDisable(std::uint32_t base) { setWatchdogControl(base, WDTCTL_RESEN, false); }

void WatchdogEnable(std::uint32_t base) { setWatchdogControl(base, WDTCTL_INTEN, true); }

void WatchdogIntEnable(std::uint32_t base) { setWatchdogControl(base, WDTCTL_INTEN, true); }

bool WatchdogRunning(std::uint32_t base) { return reg::read(base + WDTCTL) & WDTCTL_INTEN; }

void WatchdogIntClear(std::uint32_t base) { writeWatchdog(base, WDTICR, WDTRIS_WDTRIS); }

std::uint32_t WatchdogIntStatus(std::uint32_t base, bool masked) {
    return reg::read(base + (masked ? WDTMIS : WDTRIS));
}

void WatchdogLock(std::uint32_t base) { writeWatchdog(base, WDTLOCK, WDTLOCK_LOCKED); }

void WatchdogUnlock(std::uint32_t base) { writeWatchdog(base, WDTLOCK, WDT_LOCK_KEY); }

// WDTLOCK reads back as a lock state, not as the key last written to it.
bool WatchdogLockState(std::uint32_t base) { return reg::read(base + WDTLOCK) == WDTLOCK_LOCKED; }

void WatchdogStallEnable(std::uint32_t base) {
    awaitWriteComplete(base);
    // The read keeps the other test bits as they are; its wait must come first, since
    // writeWatchdog waits only after the value has been computed.
    writeWatchdog(base, WDTTEST, reg::read(base + WDTTEST) | WDTTEST_STALL);
}

void WatchdogStallDisable(std::uint32_t base) {
    awaitWriteComplete(base);
    writeWatchdog(base, WDTTEST, reg::read(base + WDTTEST) & ~WDTTEST_STALL);
}
