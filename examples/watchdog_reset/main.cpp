// watchdog_reset: Watchdog 0 times out every half second. The main loop feeds it (clears its
// interrupt, which restarts the count) a hundred times a second while SW1 is up; held down, the feeding stops: the
// first time-out raises the watchdog's interrupt, whose handler says a reset is coming, and the second resets the
// board. Each start-up first tells on the console which reset it was, from the reset cause register, and clears it, so
// a reset button, a watchdog or a power-on shows as itself. While SW1 stays held, the board goes on resetting every
// second.
#include <cstdint>

#include "board/regs/gpio.h"
#include "board/switches.h"
#include "examples/watchdog_reset/reset_cause.h"
#include "inc/UART.h"
#include "platform/gpio.h"
#include "platform/interrupt.h"
#include "platform/sysctl.h"
#include "platform/watchdog.h"

namespace {

constexpr std::uint32_t kAllCauses = SYSCTL_CAUSE_EXT | SYSCTL_CAUSE_POR | SYSCTL_CAUSE_BOR | SYSCTL_CAUSE_WDOG0 |
                                     SYSCTL_CAUSE_SW | SYSCTL_CAUSE_WDOG1 | SYSCTL_CAUSE_MOSCFAIL;
constexpr std::uint32_t kTimeOutsPerSecond = 2;
constexpr std::uint32_t kFeedsPerSecond = 100;
constexpr std::uint32_t kClocksPerDelayPass = 3;  // SysCtlDelay's loop
constexpr std::uint8_t kSw1 = SW1;

// The first time-out, unfed: the interrupt is left raised, so that the next time-out resets the
// chip, and taken only once.
void watchdogHandler() {
    IntDisable(INT_WATCHDOG);
    UART_OutString("watchdog: not fed, the next time-out resets the board");
    OutCRLF();
}

bool sw1Down() { return switchDown(GPIOPinRead(GPIO_PORTF_BASE, kSw1), kSw1); }

}  // namespace

int main() {
    UART_Init();
    reportResetCauses(SysCtlResetCauseGet());
    SysCtlResetCauseClear(kAllCauses);

    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOF);
    GPIOPinTypeGPIOInput(GPIO_PORTF_BASE, kSw1);
    GPIOPadConfigSet(GPIO_PORTF_BASE, kSw1, GPIO_STRENGTH_2MA, GPIO_PIN_TYPE_STD_WPU);

    SysCtlPeripheralEnable(SYSCTL_PERIPH_WDOG0);
    WatchdogReloadSet(WATCHDOG0_BASE, SysCtlClockGet() / kTimeOutsPerSecond);
    WatchdogResetEnable(WATCHDOG0_BASE);
    IntRegister(INT_WATCHDOG, watchdogHandler);
    IntEnable(INT_WATCHDOG);
    IntMasterEnable();
    WatchdogEnable(WATCHDOG0_BASE);
    WatchdogLock(WATCHDOG0_BASE);
    UART_OutString("feeding the watchdog; hold SW1 to stop");
    OutCRLF();

    const std::uint32_t feedDelay = SysCtlClockGet() / kClocksPerDelayPass / kFeedsPerSecond;
    for (;;) {
        SysCtlDelay(feedDelay);
        if (sw1Down()) continue;
        // The lock keeps stray writes away from the watchdog; feeding opens it for the one write.
        WatchdogUnlock(WATCHDOG0_BASE);
        WatchdogIntClear(WATCHDOG0_BASE);
        WatchdogLock(WATCHDOG0_BASE);
    }
}
