// frequency_meter: Timer 0A generates a square wave on PB6; a wire joins PB6 to PD0 (the board's
// link R9, or the jumper of frequency_meter.json), where Wide Timer 2A takes the time of each
// rising edge. Once a second the console shows the
// frequency asked for and the one measured from the last two edges, to a tenth of a hertz:
// "square wave 3000 Hz, measured 3000.1 Hz" (the period is a whole number of system clocks).
// SW1 steps through the frequencies.
#include <cstdint>

#include "board/regs/gpio.h"
#include "board/switches.h"
#include "examples/frequency_meter/edge_timer.h"
#include "examples/frequency_meter/square_wave.h"
#include "inc/UART.h"
#include "platform/gpio.h"
#include "platform/interrupt.h"
#include "platform/sysctl.h"

namespace {

constexpr std::uint32_t kFrequencies[] = {1000, 440, 3000, 10000};  // Hz
constexpr std::uint32_t kFrequencyCount = sizeof kFrequencies / sizeof kFrequencies[0];
constexpr std::uint32_t kPollsPerSecond = 100;
constexpr std::uint32_t kClocksPerDelayPass = 3;  // SysCtlDelay's loop
constexpr std::uint32_t kTenths = 10;
constexpr std::uint8_t kSw1 = SW1;

bool sw1Down() { return switchDown(GPIOPinRead(GPIO_PORTF_BASE, kSw1), kSw1); }

void report(std::uint32_t asked, std::uint32_t measuredTenths) {
    UART_OutString("square wave ");
    UART_OutUDec(asked);
    UART_OutString(" Hz, measured ");
    UART_OutUDec(measuredTenths / kTenths);
    UART_OutChar('.');
    UART_OutUDec(measuredTenths % kTenths);
    UART_OutString(" Hz");
    OutCRLF();
}

}  // namespace

int main() {
    UART_Init();
    UART_OutString("frequency_meter: Timer 0A on PB6, timed by Wide Timer 2A on PD0; SW1 steps the frequency");
    OutCRLF();
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOF);
    GPIOPinTypeGPIOInput(GPIO_PORTF_BASE, kSw1);
    GPIOPadConfigSet(GPIO_PORTF_BASE, kSw1, GPIO_STRENGTH_2MA, GPIO_PIN_TYPE_STD_WPU);
    setUpEdgeTimer();
    setUpSquareWave();
    IntMasterEnable();

    const std::uint32_t clock = SysCtlClockGet();
    const std::uint32_t pollDelay = clock / kClocksPerDelayPass / kPollsPerSecond;
    std::uint32_t step = 0;
    setSquareWavePeriod(clock / kFrequencies[step]);
    for (std::uint32_t polls = 1;; ++polls) {
        SysCtlDelay(pollDelay);
        if (sw1Down()) {
            while (sw1Down()) {}  // wait for its release
            step = (step + 1) % kFrequencyCount;
            forgetEdges();
            setSquareWavePeriod(clock / kFrequencies[step]);
            polls = 0;  // a second from the new frequency to its first report
            continue;
        }
        if (polls % kPollsPerSecond != 0) continue;
        const std::uint32_t period = lastPeriod();
        report(kFrequencies[step], period ? clock * kTenths / period : 0);
    }
}
