// dimmer: the potentiometer on PE5 (AIN8), read by ADC0's sample sequencer 3, sets the green LED's
// brightness through PWM1's output M1PWM7 on PF3 (a 1 kHz PWM, high for the reading's share of
// its period). Each reading that differs from the last one printed by more than the converter's
// noise is printed on the console with the duty it gives: "reading 1638, duty 39%".
#include <cstdint>

#include "board/regs/adc.h"
#include "board/regs/gpio.h"
#include "board/regs/pwm.h"
#include "board/regs/uart.h"
#include "examples/dimmer/brightness.h"
#include "examples/dimmer/report.h"
#include "platform/adc.h"
#include "platform/gpio.h"
#include "platform/pwm.h"
#include "platform/sysctl.h"
#include "platform/uart.h"

namespace {

constexpr std::uint32_t kBaud = 115200;
constexpr std::uint32_t kSequence = 3;            // one step, one result
constexpr std::uint32_t kAveraged = 16;           // samples averaged into each reading
constexpr std::uint32_t kNoise = 8;               // codes a reading may wander without being printed
constexpr std::uint32_t kPollsPerSecond = 20;     // readings taken each second
constexpr std::uint32_t kClocksPerDelayPass = 3;  // SysCtlDelay's loop
constexpr std::uint32_t kNothingPrinted = ~0u;

void setUpConsole() {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_UART0);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOA);
    GPIOPinConfigure(GPIO_PA0_U0RX);
    GPIOPinConfigure(GPIO_PA1_U0TX);
    GPIOPinTypeUART(GPIO_PORTA_BASE, GPIO_PIN_0 | GPIO_PIN_1);
    UARTConfigSetExpClk(UART0_BASE, SysCtlClockGet(), kBaud, UART_CONFIG_WLEN_8 | UART_CONFIG_STOP_ONE);
}

void setUpPotentiometer() {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOE);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_ADC0);
    GPIOPinTypeADC(GPIO_PORTE_BASE, GPIO_PIN_5);
    ADCHardwareOversampleConfigure(ADC0_BASE, kAveraged);
    ADCSequenceDisable(ADC0_BASE, kSequence);
    ADCSequenceConfigure(ADC0_BASE, kSequence, ADC_TRIGGER_PROCESSOR, 0);
    ADCSequenceStepConfigure(ADC0_BASE, kSequence, 0, ADC_CTL_CH8 | ADC_CTL_IE | ADC_CTL_END);
    ADCSequenceEnable(ADC0_BASE, kSequence);
    ADCIntClear(ADC0_BASE, kSequence);
}

void setUpLed() {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOF);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_PWM1);
    SysCtlPWMClockSet(SYSCTL_PWMDIV_16);  // 1 MHz from the 16 MHz system clock
    GPIOPinConfigure(GPIO_PF3_M1PWM7);
    GPIOPinTypePWM(GPIO_PORTF_BASE, GPIO_PIN_3);
    PWMGenConfigure(PWM1_BASE, PWM_GEN_3, PWM_GEN_MODE_DOWN | PWM_GEN_MODE_NO_SYNC);
    PWMGenPeriodSet(PWM1_BASE, PWM_GEN_3, kPwmPeriod);
    PWMGenEnable(PWM1_BASE, PWM_GEN_3);
}

std::uint32_t readPotentiometer() {
    std::uint32_t reading = 0;
    ADCProcessorTrigger(ADC0_BASE, kSequence);
    while (!ADCIntStatus(ADC0_BASE, kSequence, false)) {}  // wait for the conversion
    ADCIntClear(ADC0_BASE, kSequence);
    ADCSequenceDataGet(ADC0_BASE, kSequence, &reading);
    return reading;
}

// A width of 0 would leave the compare value at LOAD, which keeps the output high: a dark LED
// is an output turned off.
void setBrightness(std::uint32_t width) {
    if (width == 0) {
        PWMOutputState(PWM1_BASE, PWM_OUT_7_BIT, false);
        return;
    }
    PWMPulseWidthSet(PWM1_BASE, PWM_OUT_7, width);
    PWMOutputState(PWM1_BASE, PWM_OUT_7_BIT, true);
}

bool moved(std::uint32_t reading, std::uint32_t printed) {
    if (printed == kNothingPrinted) return true;
    return reading > printed ? reading - printed > kNoise : printed - reading > kNoise;
}

}  // namespace

int main() {
    setUpConsole();
    setUpPotentiometer();
    setUpLed();
    const std::uint32_t pollDelay = SysCtlClockGet() / kClocksPerDelayPass / kPollsPerSecond;
    std::uint32_t printed = kNothingPrinted;
    for (;;) {
        const std::uint32_t reading = readPotentiometer();
        const std::uint32_t width = pulseWidth(reading);
        setBrightness(width);
        if (moved(reading, printed)) {
            reportReading(reading, dutyPercent(width));
            printed = reading;
        }
        SysCtlDelay(pollDelay);
    }
}
