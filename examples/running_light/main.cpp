// running_light: one of the eight LEDs on the 74HC595 lit at a time, running from QA to QH and
// back, a step every 100 ms. Each step shifts the pattern out on SSI0 (PA2 the shift clock, PA5
// the data) and pulses the register's latch, RCLK on PD2. PA3, the LCD's select on the same
// bus, is held high so that the LCD takes none of it.
#include <cstdint>

#include "board/delay.h"
#include "board/regs/gpio.h"
#include "board/regs/ssi.h"
#include "platform/gpio.h"
#include "platform/ssi.h"
#include "platform/sysctl.h"

namespace {

constexpr std::uint32_t kBitRate = 1'000'000;
constexpr unsigned kBits = 8;
constexpr int kStepMs = 100;
constexpr std::uint8_t kLatch = GPIO_PIN_2;      // PD2: RCLK
constexpr std::uint8_t kLcdSelect = GPIO_PIN_3;  // PA3: the LCD's SCE, kept high
constexpr std::uint8_t kFirst = 0x01;            // QA
constexpr std::uint8_t kLast = 0x80;             // QH

void setUp() {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_SSI0);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOA);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOD);
    GPIOPinConfigure(GPIO_PA2_SSI0CLK);
    GPIOPinConfigure(GPIO_PA5_SSI0TX);
    GPIOPinTypeSSI(GPIO_PORTA_BASE, GPIO_PIN_2 | GPIO_PIN_5);
    GPIOPinTypeGPIOOutput(GPIO_PORTA_BASE, kLcdSelect);
    GPIOPinWrite(GPIO_PORTA_BASE, kLcdSelect, kLcdSelect);
    GPIOPinTypeGPIOOutput(GPIO_PORTD_BASE, kLatch);
    GPIOPinWrite(GPIO_PORTD_BASE, kLatch, 0);
    SSIConfigSetExpClk(SSI0_BASE, SysCtlClockGet(), SSI_FRF_MOTO_MODE_0, SSI_MODE_MASTER, kBitRate, kBits);
    SSIEnable(SSI0_BASE);
}

// Shifts the pattern into the register and latches it onto the outputs.
void show(std::uint8_t pattern) {
    SSIDataPut(SSI0_BASE, pattern);
    while (SSIBusy(SSI0_BASE)) {}  // wait for the last bit to be shifted in
    GPIOPinWrite(GPIO_PORTD_BASE, kLatch, kLatch);
    GPIOPinWrite(GPIO_PORTD_BASE, kLatch, 0);
}

}  // namespace

int main() {
    setUp();
    std::uint8_t pattern = kFirst;
    bool up = true;
    for (;;) {
        show(pattern);
        delayMs(kStepMs);
        if (pattern == kLast) up = false;
        if (pattern == kFirst) up = true;
        pattern = up ? static_cast<std::uint8_t>(pattern << 1) : static_cast<std::uint8_t>(pattern >> 1);
    }
}
