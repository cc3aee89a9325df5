// SysCtlClockSet through each configuration of clock_configurations.h in turn. After each,
// `clockGet` holds what SysCtlClockGet gives and configured() is called, so that a test can stop
// there and compare the simulator's clock tree; `configured` counts them.
#include "platform/sysctl.h"
#include "tests/images/clock_configurations.h"

extern "C" {
volatile std::uint32_t clockGet;
volatile std::uint32_t configurationsDone;
[[gnu::noipa]] void configured() {}
}

int main() {
    for (const ClockConfiguration& c : kClockConfigurations) {
        SysCtlClockSet(c.config);
        clockGet = SysCtlClockGet();
        configured();
        configurationsDone = configurationsDone + 1;
    }
    for (;;) {}
}
